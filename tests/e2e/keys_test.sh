#!/usr/bin/env bash
# Guards the real binary's key path end to end: X key events reaching the game through GLFW, commands
# that act on release and print their messages in order, the frame-rate lines, 'R' ignored in the free
# camera, holding W moving the scooter along the course, and 'R' putting it back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/keys_lib.sh"

# The full-size picture: the views before and after a drive are compared pixel by pixel, and a busy
# machine would have the automatic resolution scale draw them at different sizes.
make_game_folder "$(shipped_config | sed 's/^resolution .*/resolution off/')"
printf '0:0:0' > "$WORK/Harrowquill2/record.txt"
start_game
window=$(wait_window)
wait_output "---NEW RACE---"
start_frame_counter "$window"

# Holding W drives the scooter down the start straight: the road beside the scooter changes. 'R' puts it
# back: the view is the start's again, up to the number wheels.
wait_frames 10
dump_window "$window" "$WORK/start.xwd"
# The scooter coasts without friction, so S stops it: it stands about 40 units on, short of the first
# obstacle, however slowly the frames come. Each key is held for its time and for some frames both, since
# on a busy machine a few seconds may pass in a handful of frames.
key_down "$window" w
sleep 4
wait_frames 10
key_up "$window" w
key_down "$window" s
sleep 2
wait_frames 10
key_up "$window" s
wait_frames 3
dump_window "$window" "$WORK/driven.xwd"
expect_lines_after_keys "$window" "r" "" "---NEW RACE---"
wait_frames 10
dump_window "$window" "$WORK/back.xwd"
# The road's texture is dark and even, so its lane marks moving past make a small but clear difference;
# the view as a whole (pillars, ceiling, the road ahead) changes a lot.
for region in "0 330 270 270 1.5" "530 330 270 270 1.5" "0 0 800 600 1.5"; do
  read -r x y w h least <<< "$region"
  moved=$(dump_difference "$WORK/start.xwd" "$WORK/driven.xwd" "$x" "$y" "$w" "$h")
  back=$(dump_difference "$WORK/start.xwd" "$WORK/back.xwd" "$x" "$y" "$w" "$h")
  echo "mean difference from the start in $x $y $w $h: after W $moved, after R $back"
  python3 -c "import sys; sys.exit(0 if $moved > $least and $back * 4 < $moved else 1)" ||
    fail "W did not move the view along the road, or R did not put it back"
done

expect_lines_after_keys "$window" "F5 F5 F5" \
  "Mipmapping quality set to: nearest neighbor" \
  "Mipmapping quality set to: linear" \
  "Mipmapping quality set to: none"
expect_lines_after_keys "$window" "F8" "Non-functioning shadows off"
expect_lines_after_keys "$window" "F3 F3" "wireframe mode on; bloom and blur switched off" "wireframe mode off"
expect_lines_after_keys "$window" "F9" "transparency off"
expect_lines_after_keys "$window" "F10" "bloom on"
expect_lines_after_keys "$window" "F4 F4" "texture filtering mode: nearest neighbor" "texture filtering mode: linear"
# F11 mutes and restores the music without a word.
expect_lines_after_keys "$window" "F11 F11"
# 'R' in the free camera does nothing, then or later.
xdotool mousemove --window "$window" 400 300
expect_lines_after_keys "$window" "F12 r F12" \
  "free camera mode on" "" "---NEW RACE---" "free camera mode off"
expect_lines_after_keys "$window" "r" "" "---NEW RACE---"

# F2 again stops the frame-rate lines.
key_down "$window" F2
wait_frames 3
key_up "$window" F2
sleep 1
count=$(fps_count)
sleep 1
[ "$(fps_count)" = "$count" ] || fail "frame-rate lines go on after the second F2"

close_and_wait "$window"
[ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
echo "keys: ok"
