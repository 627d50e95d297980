#!/usr/bin/env bash
# Guards closing on a busy machine: one close request must end the game, with exit code 0, within 2 s,
# every time. Close requests once seemed lost under CPU load: the sender, an interpreter behind a
# version manager's wrapper, took seconds to start there, so the request left long after it was asked
# for. The test makes the load itself and times each run from the moment it asks for the close.
source "$(dirname "$0")/lib.sh"

readonly RUNS=20
readonly BUSY_LOOPS=2
readonly MAX_SECONDS=2.0

BUSY_PIDS=()
start_load() {
  for _ in $(seq "$BUSY_LOOPS"); do
    (while :; do :; done) &
    BUSY_PIDS+=($!)
  done
}
stop_load() {
  for pid in "${BUSY_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BUSY_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  BUSY_PIDS=()
}
trap 'stop_load; cleanup' EXIT

# Prints the seconds since the epoch at which the game's process was gone (waits up to 30 s).
wait_game_gone() {
  for _ in $(seq 600); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.05
  done
  date +%s.%N
}

# One run as a player on a busy desktop plays it: drive, flip, restart the race, then click close once.
close_once_under_load() {
  local run="$1"
  : > "$WORK/out.txt"
  start_game
  local window
  window=$(wait_window)
  wait_output "---NEW RACE---"
  start_load
  xdotool keydown --window "$window" w
  sleep 1
  xdotool keyup --window "$window" w
  xdotool key --window "$window" space
  xdotool key --window "$window" r
  sleep 0.5
  local asked gone exit_code=0
  asked=$(date +%s.%N)
  send_close_request "$window"
  gone=$(wait_game_gone)
  stop_load
  if kill -0 "$GAME_PID" 2>/dev/null; then
    kill "$GAME_PID"
    wait "$GAME_PID" 2>/dev/null || true
    GAME_PID=""
    echo "run $run: still running 30 s after the close request"
    return 1
  fi
  wait "$GAME_PID" || exit_code=$?
  GAME_PID=""
  local seconds
  seconds=$(awk -v a="$asked" -v b="$gone" 'BEGIN { printf "%.2f", b - a }')
  echo "run $run: exit code $exit_code, ended $seconds s after the close request"
  [ "$exit_code" = "0" ] && awk -v s="$seconds" -v m="$MAX_SECONDS" 'BEGIN { exit !(s <= m) }'
}

make_game_folder "$(shipped_config)"
failed=0
for run in $(seq "$RUNS"); do
  close_once_under_load "$run" || failed=$((failed + 1))
done
[ "$failed" = "0" ] || fail "$failed of $RUNS runs did not end with exit code 0 within $MAX_SECONDS s of one close request"
