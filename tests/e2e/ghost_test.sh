#!/usr/bin/env bash
# Guards the ghost in the real game: a damaged ghost file must be ignored with exactly one line, before
# the race starts, and must never stop the race (frames keep coming, R starts a new race, closing the
# window exits with 0); "ghost 0" must not even read the file; a good ghost of the stored record is
# raced against without a word; and no race without a record may touch the file.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/keys_lib.sh"

CORPUS="$E2E_DIR/../../tools/fuzz/corpus/ghost"

race_with_ghost() {
  local config_text="$1" ghost_file="$2" record="$3" expected="$4"
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$config_text"
  printf '%s' "$record" > "$WORK/Harrowquill2/record.txt"
  cp "$ghost_file" "$WORK/Harrowquill2/ghost.run"
  start_game
  local window
  window=$(wait_window)
  wait_output "---NEW RACE---"
  start_frame_counter "$window"
  key_down "$window" w
  wait_frames 20
  key_up "$window" w
  press_key "$window" r
  [ "$(grep -c -- '---NEW RACE---' "$WORK/out.txt")" = "2" ] || fail "R started no new race: $(console_lines)"
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"

  local said
  said=$(grep '^Ghost' "$WORK/out.txt" || true)
  [ "$said" = "$expected" ] || fail "the console said '$said' about the ghost, expected '$expected'"
  if [ -n "$expected" ]; then
    local said_at race_at
    said_at=$(grep -n '^Ghost' "$WORK/out.txt" | cut -d: -f1)
    race_at=$(grep -n -x -- '---NEW RACE---' "$WORK/out.txt" | head -1 | cut -d: -f1)
    [ "$said_at" -lt "$race_at" ] || fail "the ghost line came after the race started"
  fi
  cmp -s "$ghost_file" "$WORK/Harrowquill2/ghost.run" || fail "the ghost file changed without a record"
}

shipped="$(shipped_config)"
race_with_ghost "$shipped" "$CORPUS/bad_checksum.run" "0:0:10" \
  "Ghost file ../Harrowquill2/ghost.run ignored: bad checksum"
race_with_ghost "$(printf '%s\nghost 0\n' "$shipped")" "$CORPUS/bad_checksum.run" "0:0:10" ""
race_with_ghost "$shipped" "$CORPUS/four_samples.run" "0:0:10" ""
echo "ghost: ok"
