#!/usr/bin/env bash
# Guards start-up against damaged files in the game folder: a configuration of binary junk with a
# 10 MB token and unusable or huge window sides, OBJ models that are empty, cut off mid-face, claim a
# million faces they never give or hold NaN and 1e39 coordinates, a material library of junk, pictures
# that are cut off or no pictures at all, a sound that is no OGG file and a shader of binary junk. Each
# must be reported as the game reports it (or not at all, where it says nothing), and the game must
# still open its window, run and drive, and end with 0 when closed: no crash, no hang. Without a display
# or an OpenGL 3.2 core context the game says so in one line and ends with 1.
source "$(dirname "$0")/lib.sh"

BAD="$WORK/bad"
mkdir -p "$BAD"
MODELS="$DATA_DIR/models"

# Starts the game in a fresh folder prepared by the function named in $1, drives a little, presses F2
# for the frame-rate line and closes the window. The console is left in $WORK/out.txt.
run_game() {
  local prepare="$1" config_text="$2"
  rm -rf "${WORK:?}/bin" "${WORK:?}/Harrowquill2"
  make_game_folder "$config_text"
  "$prepare"
  start_game
  local window
  window=$(wait_window)
  wait_output "---NEW RACE---"
  xdotool keydown --window "$window" w
  sleep 2
  xdotool keyup --window "$window" w
  # Held for a while: a key pressed and released within one frame goes unseen.
  xdotool keydown --window "$window" F2
  sleep 1.5
  xdotool keyup --window "$window" F2
  wait_output "fps: "
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while running: $(tail -5 "$WORK/out.txt")"
  [ "$(window_size "$window")" = "${EXPECTED_SIZE:-800x600}" ] || fail "window is $(window_size "$window")"
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE; console ends: $(tail -5 "$WORK/out.txt")"
}

expect_line() {
  grep -qxF -- "$1" "$WORK/out.txt" || fail "missing line '$1'; the console shows: $(head -c 3000 "$WORK/out.txt")"
}

expect_count() {
  local count
  count=$(grep -cF -- "$1" "$WORK/out.txt" || true)
  [ "$count" = "$2" ] || fail "'$1' printed $count times, expected $2"
}

# ---- 0. No context: no display at all, or no OpenGL 3.2 core context on it ----
# The game says why in one line and ends with 1, instead of drawing into a context it does not have.
expect_no_context() {
  local message="$1"
  shift
  rm -rf "$WORK/bin" "$WORK/Harrowquill2"
  make_game_folder "$(shipped_config)"
  local code=0
  (cd "$WORK/bin" && exec env "$@" "$GAME_BIN" > "$WORK/out.txt" 2> "$WORK/err.txt") || code=$?
  [ "$code" = "1" ] || fail "exit code $code without a context; console: $(cat "$WORK/out.txt" "$WORK/err.txt")"
  expect_line "$message"
  [ "$(wc -l < "$WORK/out.txt")" = "1" ] || fail "more than the one line: $(cat "$WORK/out.txt")"
}
expect_no_context "Could not initialise GLFW: no display to open the window on" -u DISPLAY
expect_no_context "Could not open a 800 x 600 window with an OpenGL 3.2 core context" MESA_GL_VERSION_OVERRIDE=3.1
echo "bad inputs: no context ok"

# ---- 1. The configuration: junk, a 10 MB token, unusable sides ----
# The shipped lines come first and still count; a lone "width -7" later wins, so does "height 0".
python3 - "$BAD/config.cfg" "$DATA_DIR/config.cfg" <<'PY'
import random, sys
random.seed(9)
shipped = open(sys.argv[2], "rb").read()
junk = bytes(random.randrange(256) for _ in range(4096)).replace(b"m", b"?").replace(b"s", b"?") \
    .replace(b"t", b"?").replace(b"w", b"?").replace(b"h", b"?").replace(b"f", b"?").replace(b"b", b"?")
token = b"x" * (10 * 1024 * 1024)
open(sys.argv[1], "wb").write(shipped + b"\n" + junk + b"\n" + token + b" width -7\nheight 0\n" + junk)
PY
no_change() { :; }
keep_config() { cp "$BAD/config.cfg" "$WORK/Harrowquill2/config.cfg"; }
run_game keep_config ""
expect_line "Window size -7x0 cannot be used, using 800x600"
expect_count "cannot be used" 1
expect_count "Error opening file" 0
echo "bad inputs: junk configuration ok"

# ---- 2. Huge numbers in the configuration, and damaged models, pictures, sound and shader ----
: > "$BAD/empty.obj"
# Cut off inside the third corner of a face in the middle of the file.
python3 - "$MODELS/kasten.obj" "$BAD/truncated.obj" <<'PY'
import sys
text = open(sys.argv[1]).read()
at = text.index("\nf ", len(text) // 2)
open(sys.argv[2], "w").write(text[:at + 1 + text[at + 1:].index(" ", 8) + 3])
PY
# A million face statements that give no corners.
python3 -c "import sys; open(sys.argv[1], 'w').write('# a million faces\nv 0 0 0\nv 1 0 0\nv 0 1 0\n' + 'f\n' * 1000000)" "$BAD/million.obj"
# Not-a-number and out-of-range coordinates beside a usable triangle, on an obstacle the scooter meets.
cat > "$BAD/nan.obj" <<'OBJ'
mtllib boom.mtl
v nan nan nan
v 1e39 0 0
v 0 -1e39 0
v -1 0 -3
v 1 0 -3
v 0 1 -3
vt 0 0
vn 0 0 1
usemtl explosive
f 1/1/1 2/1/1 3/1/1
f 4/1/1 5/1/1 6/1/1
f 1/1/1 5/1/1 6/1/1
OBJ
junk() { python3 -c "import random, sys; random.seed(int(sys.argv[2])); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(int(sys.argv[1]))))" "$@"; }
junk 3000 1 > "$BAD/junk.mtl"
head -c 1500 "$DATA_DIR/textures/metal.jpg" > "$BAD/truncated.jpg"
echo "this is no picture" > "$BAD/not_a_picture.jpg"
echo "this is no sound" > "$BAD/not_ogg.ogg"
junk 2000 2 > "$BAD/junk.frag"

damage_assets() {
  replace_file models/lap2.obj "$BAD/empty.obj"
  replace_file models/kasten.obj "$BAD/truncated.obj"
  replace_file models/square.obj "$BAD/million.obj"
  replace_file models/boom.obj "$BAD/nan.obj"
  replace_file models/man.mtl "$BAD/junk.mtl"
  replace_file textures/metal.jpg "$BAD/truncated.jpg"
  replace_file textures/duo-space.jpg "$BAD/not_a_picture.jpg"
  replace_file sounds/engine.ogg "$BAD/not_ogg.ogg"
  replace_file shader/bloomfilter.frag "$BAD/junk.frag"
}
huge_config="$(shipped_config | sed 's/width 800 height 600/width 99999999999999 height 1e39/')"
run_game damage_assets "$huge_config"
expect_line "Window size 2147483647x1 cannot be used, using 800x600"
expect_line "Could not load sound ../Harrowquill2/sounds/engine.ogg"
expect_count "Could not load sound" 1
expect_line "Shader compilation failed: 0"
expect_count "Shader compilation failed" 1
grep -q "Shader linking did not return true: 0" "$WORK/out.txt" || fail "the failed link was not reported"
grep -q "Skipped face in ../Harrowquill2/models/kasten.obj" "$WORK/out.txt" || fail "the cut-off face was not reported"
expect_line "Skipped 999980 more statements in ../Harrowquill2/models/square.obj"
expect_count "models/square.obj" 21
expect_count "Error opening file" 0
echo "bad inputs: damaged assets ok"
echo "bad inputs: ok"
