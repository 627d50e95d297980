#!/usr/bin/env bash
# Captures the README's screenshots on an Xvfb display of its own, with Mesa's software renderer, and
# saves PNGs into docs/screenshots/.
#
#   tools/screenshots/capture.sh [harrowquill] [bot_shots]
#       defaults: data/bin/harrowquill and build/tools/screenshots/bot_shots
#
# start.png (full size) and scale_auto.png (the shipped automatic size, after 600 frames) come from the real
# game, started in a game folder of its own and played with X key events.
# The moments in motion come from bot_shots: the game's own start-up, renderer and frame update, with
# the driving bot at the (injected) keys and the clock stepped by exactly 1/60 s a frame. That makes them
# repeatable: the real game's motion follows the wall clock, and on a busy machine (a few frames a second
# under llvmpipe) X-driven timings miss the flip's half second or jump past the first obstacle. It also
# makes the finish real: two laps of the course, then the record sign. Last, bot_shots takes the slalom
# moment on three courses made from a number (course_<n>_race.png).
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
game="$(readlink -f "${1:-$root/data/bin/harrowquill}")"
shots_tool="$(readlink -f "${2:-$root/build/tools/screenshots/bot_shots}")"
for program in "$game" "$shots_tool"; do
  [ -x "$program" ] || { echo "no $program: build it first (cmake --build build)" >&2; exit 1; }
done
shots="$root/docs/screenshots"
mkdir -p "$shots"

# A display of its own, numbered apart from the benchmarks', with the sound driver the caller asks for.
# shellcheck disable=SC2034  # read by private_display.sh
first_display=150
# shellcheck disable=SC2034
sound_driver="${ALSOFT_DRIVERS:-null}"
# shellcheck source=../private_display.sh
source "$root/tools/private_display.sh"

# shellcheck source=../../tests/e2e/lib.sh
source "$root/tests/e2e/lib.sh" "$game"
# shellcheck source=../../tests/e2e/keys_lib.sh
source "$root/tests/e2e/keys_lib.sh"
trap 'cleanup; stop_private_display' EXIT

shoot() {
  dump_window "$window" "$WORK/$1.xwd"
  python3 "$SCREENSHOT_DIR/xwd2png.py" "$shots/$1.png" < "$WORK/$1.xwd"
  echo "saved docs/screenshots/$1.png"
}

ppm_to_png() {
  python3 - "$SCREENSHOT_DIR" "$1" "$2" << 'PYTHON'
import sys
sys.path.insert(0, sys.argv[1])
from xwd2png import write_png
data = open(sys.argv[2], "rb").read()
_, size, _, pixels = data.split(b"\n", 3)
width, height = (int(v) for v in size.split())
write_png(sys.argv[3], width, height, [pixels[3 * width * y:3 * width * (y + 1)] for y in range(height)])
PYTHON
}

# The start at the window's full size, then at the size the shipped automatic setting settles on here.
make_game_folder "$(shipped_config | sed 's/^resolution .*/resolution full/')"
printf '0:0:0' > "$WORK/Harrowquill2/record.txt"
start_game
window=$(wait_window)
wait_output "---NEW RACE---"
start_frame_counter "$window"
wait_frames 10
shoot start
cp "$shots/start.png" "$shots/scale_full.png" && echo "saved docs/screenshots/scale_full.png"
close_and_wait "$window"

shipped_config > "$WORK/Harrowquill2/config.cfg"
start_game
window=$(wait_window)
wait_output "---NEW RACE---"
start_frame_counter "$window"
wait_frames 600
shoot scale_auto
close_and_wait "$window"

shipped_config | sed 's/^resolution .*/resolution full/' > "$WORK/Harrowquill2/config.cfg"
printf '0:0:0' > "$WORK/Harrowquill2/record.txt"
mkdir -p "$WORK/shots"
(cd "$WORK/bin" && "$shots_tool" "$WORK/shots")
for name in midlap flip lap finish explosion ghost; do
  ppm_to_png "$WORK/shots/$name.ppm" "$shots/$name.png"
  echo "saved docs/screenshots/$name.png"
done

# The same moment on three courses made from a number, for the README's Courses section.
for seed in 7 42 1000; do
  (shipped_config | sed 's/^resolution .*/resolution full/'; echo "course $seed") > "$WORK/Harrowquill2/config.cfg"
  mkdir -p "$WORK/shots_$seed"
  (cd "$WORK/bin" && "$shots_tool" "$WORK/shots_$seed")
  ppm_to_png "$WORK/shots_$seed/midlap.ppm" "$shots/course_${seed}_race.png"
  echo "saved docs/screenshots/course_${seed}_race.png"
done
