# Helpers for tests that play the real game with keys: X key events sent to the game's window, the
# frame-rate lines (F2) as a frame counter, and window dumps for looking at what the game shows.
# Source after lib.sh.

SCREENSHOT_DIR="$(cd "$E2E_DIR/../../tools/screenshots" && pwd)"

# Frame-rate lines printed so far: one per frame while F2's switch is on.
fps_count() { grep -c '^fps: ' "$WORK/out.txt" 2>/dev/null || true; }

# Waits until the game has run this many more frames (up to 60 s); needs the frame-rate lines on.
wait_frames() {
  local target=$(($(fps_count) + $1))
  for _ in $(seq 600); do
    [ "$(fps_count)" -ge "$target" ] && return 0
    sleep 0.1
  done
  fail "the game ran fewer than $1 frames in 60 s"
}

# Key events go straight to the window, so no window manager and no focus are needed, and another
# program on the same display cannot take them.
key_down() { xdotool keydown --window "$1" "$2"; }
key_up() { xdotool keyup --window "$1" "$2"; }

# A press the game cannot miss: the key is held for a few frames and let go for a few more.
press_key() {
  local window="$1" key="$2"
  key_down "$window" "$key"
  wait_frames 3
  key_up "$window" "$key"
  wait_frames 3
}

# Turns the frame-rate lines on; the first key press also shows that the game's frames are running.
start_frame_counter() {
  key_down "$1" F2
  sleep 1
  key_up "$1" F2
  wait_output "fps: "
}

# The console without the frame-rate lines.
console_lines() { grep -v '^fps: ' "$WORK/out.txt" || true; }

# Presses the keys in turn and checks that exactly the expected lines (one argument each) follow: it
# waits up to 40 frames for them, then 3 more for any line too many.
expect_lines_after_keys() {
  local window="$1" keys="$2"
  shift 2
  local before
  before=$(console_lines | wc -l)
  for key in $keys; do press_key "$window" "$key"; done
  for _ in $(seq 40); do
    [ "$(console_lines | wc -l)" -ge "$((before + $#))" ] && break
    wait_frames 1
  done
  wait_frames 3
  local got expected
  got=$(console_lines | tail -n +"$((before + 1))")
  expected=$(printf '%s\n' "$@")
  [ "$got" = "$expected" ] || fail "keys '$keys' printed:
$got
expected:
$expected"
}

# Dumps the window; the file is an X window dump (xwd), see xwd2png.py.
dump_window() { xwd -silent -id "$1" > "$2"; }

# Mean absolute difference (0-255) between two window dumps over a rectangle: x y width height.
dump_difference() {
  python3 - "$SCREENSHOT_DIR" "$@" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from xwd2png import read_xwd
a_file, b_file = sys.argv[2], sys.argv[3]
x, y, w, h = (int(v) for v in sys.argv[4:8])
_, _, a = read_xwd(open(a_file, "rb").read())
_, _, b = read_xwd(open(b_file, "rb").read())
total = 0
for row in range(y, y + h):
    ra, rb = a[row][3 * x:3 * (x + w)], b[row][3 * x:3 * (x + w)]
    total += sum(abs(p - q) for p, q in zip(ra, rb))
print("%.2f" % (total / (w * h * 3)))
EOF
}
