#!/usr/bin/env bash
# Guards the game without any audio device: it must say "Could not startup eninge" once and otherwise
# behave exactly as with a device. Every sound call of the vehicle, the frame update and the race
# then works on handles without a sound behind them, so a crash, a hang or a stray message on driving,
# braking, flipping, muting or starting a new race would show here. The same keys are played once
# with OpenAL Soft's null driver (a device that plays to nowhere) and once with a driver that does
# not exist; the consoles must differ by that one line only, and both games must close with exit 0.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"

ENGINE_LINE="Could not startup eninge"

# play_with DRIVER: the shipped game, one short drive with every sound key, then a new race.
play_with() {
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$(shipped_config | sed 's/width 800 height 600/width 400 height 300/')"
  export ALSOFT_DRIVERS="$1"
  start_game
  local window
  window=$(wait_window)
  wait_output "---NEW RACE---"
  hold_key "$window" w 1.5
  hold_key "$window" s 1
  hold_key "$window" space 0.3
  sleep 1
  hold_key "$window" F11 0.5
  hold_key "$window" r 0.5
  for _ in $(seq 300); do
    [ "$(grep -c -- '---NEW RACE---' "$WORK/out.txt")" -ge 2 ] && break
    sleep 0.1
  done
  [ "$(grep -c -- '---NEW RACE---' "$WORK/out.txt")" = 2 ] || fail "R started no new race: $(cat "$WORK/out.txt")"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended by itself with driver $1"
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE with driver $1"
}

play_with null
cp "$WORK/out.txt" "$WORK/with_device.txt"
grep -qF "$ENGINE_LINE" "$WORK/with_device.txt" && fail "the null driver gave no engine: $(cat "$WORK/with_device.txt")"

play_with no-such-driver
[ "$(grep -cF "$ENGINE_LINE" "$WORK/out.txt")" = "1" ] || fail "expected '$ENGINE_LINE' once: $(cat "$WORK/out.txt")"
# It is printed while the course is assembled: after the window's lines, before the race.
mapfile -t lines < "$WORK/out.txt"
[ "${lines[2]}" = "$ENGINE_LINE" ] || fail "the engine line is not the third line: $(cat "$WORK/out.txt")"
grep -vxF "$ENGINE_LINE" "$WORK/out.txt" > "$WORK/without_device.txt" || true
diff "$WORK/with_device.txt" "$WORK/without_device.txt" > "$WORK/console.diff" ||
  fail "without a device the console differs by more than the engine line: $(cat "$WORK/console.diff")"
echo "sound without device: ok"
