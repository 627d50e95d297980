#!/usr/bin/env bash
# Guards the launcher's care of the player's folder, with a stand-in game that only says where it was
# started: every way the launch can go wrong gives its one line and starts nothing; a link planted in the
# player's tree never leads a write outside it, and no player file is ever replaced or removed; a package
# update (data added, data dropped, a new default configuration) reaches the player at the next start and
# leaves the player's configuration, record and ghost as they were.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"

PREFIX="$WORK/prefix"
install_game "$PREFIX"
printf '#!/bin/sh\necho "game started in $(pwd -P)"\n' > "$PREFIX/lib/harrowquill/harrowquill"
DATA="$PREFIX/share/harrowquill"
LAUNCHER="$PREFIX/bin/harrowquill"

# A place the tests aim planted links at: it must never change.
OUTSIDE="$WORK/outside"
mkdir -p "$OUTSIDE/folder"
printf '9:9:9' > "$OUTSIDE/record.txt"
outside=$(fingerprint "$OUTSIDE")

# A copy of the install with one part broken.
broken_install() {
  rm -rf "$WORK/broken"
  cp -a "$PREFIX" "$WORK/broken"
  rm -rf "${WORK:?}/broken/$1"
}

# Runs a launcher with the given environment (NAME=value words; HOME and XDG_DATA_HOME start unset) and
# checks its exit status and what it said on standard error, line for line.
expect_launch() {
  local launcher="$1" status="$2" said="$3"
  shift 3
  local got=0
  (cd "$WORK" && env -u HOME -u XDG_DATA_HOME "$@" "$launcher" > "$WORK/out.txt" 2> "$WORK/err.txt") || got=$?
  [ "$got" = "$status" ] || fail "exit status $got, expected $status; it said: $(cat "$WORK/err.txt")"
  [ "$(cat "$WORK/err.txt")" = "$said" ] || fail "it said '$(cat "$WORK/err.txt")', expected '$said'"
  if [ "$status" = 0 ]; then
    grep -q "^game started in " "$WORK/out.txt" || fail "the game was not started"
  else
    [ ! -s "$WORK/out.txt" ] || fail "the game was started: $(cat "$WORK/out.txt")"
  fi
}

# A player's folder laid out by one good start, for the cases to spoil.
fresh_tree() {
  rm -rf "$WORK/player"
  expect_launch "$LAUNCHER" 0 "" "XDG_DATA_HOME=$WORK/player"
  TREE="$WORK/player/harrowquill"
}

link_line() { echo "harrowquill: $TREE/$1 is a link to '$2'; the game keeps its files inside $TREE, so remove the link"; }

# The install itself.
broken_install share/harrowquill
expect_launch "$WORK/broken/bin/harrowquill" 1 \
  "harrowquill: the game's data is not installed: no folder $WORK/broken/share/harrowquill; reinstall the game" \
  "HOME=$WORK/home"
broken_install share/harrowquill/config.cfg
expect_launch "$WORK/broken/bin/harrowquill" 1 \
  "harrowquill: the game's data is incomplete: cannot read $WORK/broken/share/harrowquill/config.cfg (No such file or directory); reinstall the game" \
  "HOME=$WORK/home"
broken_install lib/harrowquill/harrowquill
expect_launch "$WORK/broken/bin/harrowquill" 1 \
  "harrowquill: the game is not installed: no program $WORK/broken/lib/harrowquill/harrowquill; reinstall the game" \
  "HOME=$WORK/home"
[ ! -e "$WORK/home" ] || fail "a broken install still made a player's folder"
status=0
HOME="$WORK/home" "$LAUNCHER" --fullscreen > "$WORK/out.txt" 2> "$WORK/err.txt" || status=$?
[ "$status" = 2 ] && [ "$(cat "$WORK/err.txt")" = "usage: $LAUNCHER (it takes no arguments; settings live in config.cfg)" ] ||
  fail "an argument gave status $status and '$(cat "$WORK/err.txt")'"

# Where the player's folder goes.
expect_launch "$LAUNCHER" 1 \
  "harrowquill: no place for your records and settings: neither XDG_DATA_HOME nor HOME is an absolute path" \
  "HOME=home" "XDG_DATA_HOME=data"
mkdir -p "$WORK/home"
expect_launch "$LAUNCHER" 0 \
  "harrowquill: XDG_DATA_HOME 'data' is not an absolute path, so it is ignored; using $WORK/home/.local/share/harrowquill" \
  "HOME=$WORK/home" "XDG_DATA_HOME=data"
[ ! -e "$WORK/data" ] || fail "a relative XDG_DATA_HOME was used"
grep -qx "game started in $WORK/home/.local/share/harrowquill/bin" "$WORK/out.txt" ||
  fail "the game was not started in the tree's bin/: $(cat "$WORK/out.txt")"
: > "$WORK/a-file"
expect_launch "$LAUNCHER" 1 \
  "harrowquill: cannot make the folder for your records and settings, $WORK/a-file/harrowquill: Not a directory" \
  "XDG_DATA_HOME=$WORK/a-file"
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$WORK/shared/harrowquill" && chown nobody "$WORK/shared/harrowquill"
  expect_launch "$LAUNCHER" 1 \
    "harrowquill: $WORK/shared/harrowquill belongs to another user, so your records and settings cannot be kept there" \
    "XDG_DATA_HOME=$WORK/shared"
fi

# Links planted in the player's tree: refused, left in place, and nothing written where they point.
for planted in "Harrowquill2/record.txt $OUTSIDE/record.txt" "Harrowquill2/config.cfg $OUTSIDE/new.cfg" \
    "Harrowquill2/ghost.run $OUTSIDE/ghost.run" "Harrowquill2/courses $OUTSIDE/folder" \
    "Harrowquill2 $OUTSIDE/folder" "bin $OUTSIDE/folder" "Harrowquill2/record.txt $DATA/record.txt"; do
  read -r name target <<< "$planted"
  fresh_tree
  rm -rf "${TREE:?}/$name"
  ln -s "$target" "$TREE/$name"
  expect_launch "$LAUNCHER" 1 "$(link_line "$name" "$target")" "XDG_DATA_HOME=$WORK/player"
  [ "$(readlink "$TREE/$name")" = "$target" ] || fail "the planted link $name was changed"
  [ "$(fingerprint "$OUTSIDE")" = "$outside" ] || fail "a link planted at $name led a write outside the tree"
done

# Player files of the wrong kind: refused, left as they are.
for wrong in "record.txt folder file" "config.cfg folder file" "courses file folder"; do
  read -r name kind wanted <<< "$wrong"
  fresh_tree
  rm -rf "${TREE:?}/Harrowquill2/$name"
  if [ "$kind" = folder ]; then mkdir "$TREE/Harrowquill2/$name"; else : > "$TREE/Harrowquill2/$name"; fi
  expect_launch "$LAUNCHER" 1 \
    "harrowquill: $TREE/Harrowquill2/$name is a $kind but should be a $wanted; move it away" "XDG_DATA_HOME=$WORK/player"
done
fresh_tree
rm -rf "$TREE/Harrowquill2" && : > "$TREE/Harrowquill2"
expect_launch "$LAUNCHER" 1 "harrowquill: $TREE/Harrowquill2 is not a folder; move it away" "XDG_DATA_HOME=$WORK/player"

# The data entries are the launcher's own: a link planted there is put right, the player's own folder kept.
fresh_tree
ln -sfn "$OUTSIDE/folder" "$TREE/Harrowquill2/shader"
rm "$TREE/Harrowquill2/textures" && mkdir "$TREE/Harrowquill2/textures"
expect_launch "$LAUNCHER" 0 \
  "harrowquill: keeping your own $TREE/Harrowquill2/textures in place of the installed $DATA/textures" \
  "XDG_DATA_HOME=$WORK/player"
[ "$(readlink "$TREE/Harrowquill2/shader")" = "$DATA/shader" ] || fail "the planted data link was not put right"
[ -d "$TREE/Harrowquill2/textures" ] && [ ! -L "$TREE/Harrowquill2/textures" ] || fail "the player's own folder went"
[ "$(fingerprint "$OUTSIDE")" = "$outside" ] || fail "putting a data link right wrote outside the tree"

# A package update: new data, dropped data and a new default reach the player; the player's files stay.
fresh_tree
mkdir "$DATA/old"
expect_launch "$LAUNCHER" 0 "" "XDG_DATA_HOME=$WORK/player"
[ "$(readlink "$TREE/Harrowquill2/old")" = "$DATA/old" ] || fail "new data was not linked in"
printf 'width 640 height 480\n' >> "$TREE/Harrowquill2/config.cfg"
printf '1:2:3' > "$TREE/Harrowquill2/record.txt"
head -c 300 /dev/urandom > "$TREE/Harrowquill2/ghost.run"
mkdir -p "$TREE/Harrowquill2/courses/7"
ln -s "$OUTSIDE/folder" "$TREE/Harrowquill2/mine"
player=$(fingerprint "$TREE/Harrowquill2" | grep -v -e ' ./old' -e ' ./new')
rm -r "$DATA/old" && mkdir "$DATA/new" && printf 'width 1024 height 768\n' >> "$DATA/config.cfg"
expect_launch "$LAUNCHER" 0 "" "XDG_DATA_HOME=$WORK/player"
[ "$(readlink "$TREE/Harrowquill2/new")" = "$DATA/new" ] || fail "data added by an update was not linked in"
[ ! -L "$TREE/Harrowquill2/old" ] || fail "the link to data the update dropped was kept"
[ "$(fingerprint "$TREE/Harrowquill2" | grep -v -e ' ./old' -e ' ./new')" = "$player" ] ||
  fail "the update changed the player's files"
[ "$(fingerprint "$OUTSIDE")" = "$outside" ] || fail "something was written outside the tree"
echo "launcher test passed"
