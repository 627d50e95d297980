#!/usr/bin/env bash
# Guards the start-up sequence of the real binary: the console lines and their order, the window size
# from the configuration (and its default without one), a clean exit when the window is closed, and a game
# that says nothing more while it runs, with the gamepad switched on (no pad is plugged in here) or off.
source "$(dirname "$0")/lib.sh"

# Starts the game in a fresh folder with this configuration and waits for its race line; the game's window
# is then in WINDOW (not a command substitution: the game must stay this shell's child).
start_until_race() {
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$1"
  start_game
  WINDOW=$(wait_window)
  wait_output "---NEW RACE---"
}

expect_start() {
  local config_text="$1" expected_size="$2" first_line="$3" strict="$4"
  start_until_race "$config_text"
  local window=$WINDOW
  [ "$(window_size "$window")" = "$expected_size" ] || fail "window is $(window_size "$window"), expected $expected_size"
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"

  mapfile -t lines < "$WORK/out.txt"
  local i=0
  if [ -n "$first_line" ]; then
    [ "${lines[0]}" = "$first_line" ] || fail "first line '${lines[0]}', expected '$first_line'"
    i=1
  fi
  [[ "${lines[$i]}" == "OpenGL Version: "* ]] || fail "expected the version line, got '${lines[$i]}'"
  [ "${lines[$((i + 1))]}" = "Having a core-profile" ] || fail "expected the profile line, got '${lines[$((i + 1))]}'"
  if [ "$strict" = "strict" ]; then
    [ "${lines[$((i + 2))]}" = "---NEW RACE---" ] || fail "expected the race line next, got '${lines[$((i + 2))]}'"
  else
    local race_line
    race_line=$(grep -n -x -- '---NEW RACE---' "$WORK/out.txt" | cut -d: -f1)
    [ "$race_line" -gt $((i + 2)) ] || fail "the race line came before start-up ended"
  fi
  [ "$(grep -c -- '---NEW RACE---' "$WORK/out.txt")" = "1" ] || fail "the race line was printed more than once"
}

# With the shipped configuration nothing stands between the context lines and the race line. Without any,
# the model and sound folders are "undefined", so their files are reported missing before the race starts
# (and, with no floor to stand on, the scooter falls).
expect_start "$(shipped_config)" "800x600" "" strict
expect_start "" "800x600" "Error opening file ../Harrowquill2/config.cfg" loose
expect_start "$(shipped_config | sed 's/width 800 height 600/width 1024 height 768/')" "1024x768" "" strict
# A few seconds of racing frames: the console keeps to the start-up lines, whichever way the gamepad key is.
expect_quiet_run() {
  local config_text="$1"
  start_until_race "$config_text"
  local window=$WINDOW
  sleep 3
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
  mapfile -t lines < "$WORK/out.txt"
  [ "${#lines[@]}" = "3" ] && [ "${lines[2]}" = "---NEW RACE---" ] ||
    fail "the console says more than the start-up lines: $(cat "$WORK/out.txt")"
}
grep -qx 'gamepad 1' <(shipped_config) || fail "the shipped configuration does not switch the gamepad on"
expect_quiet_run "$(shipped_config)"
expect_quiet_run "$(shipped_config | sed 's/^gamepad 1$/gamepad 0/')"
echo "startup: ok"
