# Helpers of the tests of the installed game (after lib.sh): an install into a prefix of the test's own,
# the launcher started with a home of the test's choosing, and fingerprints of folders that must not change.
INSTALL_BUILD_DIR="${HQ_BUILD_DIR:-$E2E_DIR/../../build}"

# Installed files may be read-only; the test's own folder must still go when it ends.
trap 'chmod -R u+w "$WORK" 2>/dev/null || true; cleanup' EXIT

install_game() {
  cmake --install "$INSTALL_BUILD_DIR" --prefix "$1" > "$WORK/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -5 "$WORK/install.log")"
}

# The id of the menu entry, from the one desktop file under share/applications.
app_id() {
  local entries=("$1"/share/applications/*.desktop)
  [ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ] || fail "expected one desktop entry, found: ${entries[*]}"
  basename "${entries[0]}" .desktop
}

# Every entry below a folder with its kind, mode, link target and contents' checksum: equal fingerprints
# mean nothing was added, removed, changed or re-linked there.
fingerprint() {
  (cd "$1" && find . -printf '%y %m %p -> %l\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# Starts a launcher with HOME and XDG_DATA_HOME as given (an empty XDG_DATA_HOME is left unset); the game it
# becomes writes to $WORK/out.txt; the launcher's own lines, and the game's standard error, go to $WORK/err.txt.
start_launcher() {
  local launcher="$1" home="$2" data_home="$3"
  (
    export HOME="$home"
    if [ -n "$data_home" ]; then export XDG_DATA_HOME="$data_home"; else unset XDG_DATA_HOME; fi
    cd "$WORK" && exec "$launcher" > "$WORK/out.txt" 2> "$WORK/err.txt"
  ) &
  GAME_PID=$!
}

# One whole start as a player makes it: the window, the race, the close; the window's size lands in
# WINDOW_SIZE.
play_once() {
  start_launcher "$@"
  local window
  window=$(wait_window)
  wait_output "---NEW RACE---"
  WINDOW_SIZE=$(window_size "$window")
  close_and_wait "$window"
  [ "$EXIT_CODE" = "0" ] || fail "exit code $EXIT_CODE after closing the window"
  grep "^harrowquill: " "$WORK/err.txt" && fail "the launcher complained"
  return 0
}

# The working tree of a player's folder: bin/ and Harrowquill2/ real folders, the installed data linked in.
check_tree() {
  local tree="$1" data="$2"
  for folder in "$tree" "$tree/bin" "$tree/Harrowquill2"; do
    [ -d "$folder" ] && [ ! -L "$folder" ] || fail "$folder is not a folder of its own"
  done
  for entry in shader textures models sounds; do
    [ "$(readlink "$tree/Harrowquill2/$entry")" = "$data/$entry" ] ||
      fail "$tree/Harrowquill2/$entry links to '$(readlink "$tree/Harrowquill2/$entry")', not $data/$entry"
  done
  for file in config.cfg record.txt; do
    [ -f "$tree/Harrowquill2/$file" ] && [ ! -L "$tree/Harrowquill2/$file" ] ||
      fail "$tree/Harrowquill2/$file is not a file of the player's own"
  done
}
