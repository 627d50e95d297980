# Shared helpers of the end-to-end tests: each test runs the real game in a folder of its own, on the
# X display that test.sh started, and talks to its window through X only.
set -euo pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
DATA_DIR="$(cd "$E2E_DIR/../../data/Harrowquill2" && pwd)"
GAME_BIN="$(readlink -f "$1")"
# CTest names the close-request sender; scripts run by hand find it in the usual build folder.
CLOSE_WINDOW="${HQ_CLOSE_WINDOW:-$E2E_DIR/../../build/tests/x_close_window}"
WORK="$(mktemp -d /tmp/harrowquill-e2e.XXXXXX)"
GAME_PID=""

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  rm -rf "${WORK:?}"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A game folder like data/: bin/ to run in, Harrowquill2/ with links to the shipped assets and a config
# of the test's choosing (none when the argument is empty). Record file, when given, is a real copy.
make_game_folder() {
  local config_text="$1"
  mkdir -p "$WORK/bin" "$WORK/Harrowquill2"
  for entry in shader models textures sounds; do
    ln -s "$DATA_DIR/$entry" "$WORK/Harrowquill2/$entry"
  done
  [ -n "$config_text" ] && printf '%s\n' "$config_text" > "$WORK/Harrowquill2/config.cfg"
  return 0
}

shipped_config() { cat "$DATA_DIR/config.cfg"; }

# Puts a file of the test's own in place of one shipped file (path relative to Harrowquill2/, such as
# models/boom.obj) after make_game_folder. The folder's link becomes a folder of links to the shipped
# files, so that only that one file differs.
replace_file() {
  local relative="$1" source="$2"
  local folder
  folder="$WORK/Harrowquill2/$(dirname "$relative")"
  if [ -L "$folder" ]; then
    rm "$folder"
    mkdir "$folder"
    ln -s "$DATA_DIR/$(dirname "$relative")"/* "$folder"/
  fi
  rm -f "$WORK/Harrowquill2/$relative"
  cp "$source" "$WORK/Harrowquill2/$relative"
}

# Starts the game in the test's folder; its standard output goes to $WORK/out.txt.
start_game() {
  (cd "$WORK/bin" && exec "$GAME_BIN" > "$WORK/out.txt" 2> "$WORK/err.txt") &
  GAME_PID=$!
}

# Prints the id of the game's window once it is mapped (waits up to 60 s).
wait_window() {
  local id=""
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared: $(cat "$WORK/out.txt")"
    sleep 0.1
  done
  fail "no window after 60 s"
}

# Waits until the console shows a line (fixed string), up to 60 s.
wait_output() {
  for _ in $(seq 600); do
    grep -qF -- "$1" "$WORK/out.txt" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the console never showed '$1'; it shows: $(cat "$WORK/out.txt")"
}

window_size() { xdotool getwindowgeometry "$1" | awk '/Geometry/ {print $2}'; }

send_close_request() { "$CLOSE_WINDOW" "$1"; }

# Sends the window manager's close request; the game's exit code lands in EXIT_CODE (waits up to 30 s).
close_and_wait() {
  send_close_request "$1"
  for _ in $(seq 300); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end after the close request"
  EXIT_CODE=0
  wait "$GAME_PID" || EXIT_CODE=$?
  GAME_PID=""
}
