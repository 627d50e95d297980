#!/usr/bin/env bash
# Guards the installed game as players use it: `cmake --install` lays down the launcher, the game, its data,
# the menu entry, the icons and the AppStream metadata (and both validators accept them); the launcher
# starts a race for a player with nothing but a home folder, keeps each player's configuration and record
# in that player's own folder, and never changes a byte of the install, which may be read-only.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"

PREFIX="$WORK/prefix"
install_game "$PREFIX"
DATA="$PREFIX/share/harrowquill"
LAUNCHER="$PREFIX/bin/harrowquill"
ID=$(app_id "$PREFIX")

# What is installed where.
for file in bin/harrowquill lib/harrowquill/harrowquill share/harrowquill/config.cfg \
    share/harrowquill/shader/phong.vert share/metainfo/$ID.metainfo.xml; do
  [ -f "$PREFIX/$file" ] || fail "no $file in the install"
done
for folder in shader textures models sounds; do
  cmp -s <(cd "$DATA_DIR/$folder" && find . -type f | sort) <(cd "$DATA/$folder" && find . -type f | sort) ||
    fail "share/harrowquill/$folder does not hold the shipped $folder"
done
cmp -s "$DATA_DIR/config.cfg" "$DATA/config.cfg" || fail "the installed default configuration differs"
cmp -s "$GAME_BIN" "$PREFIX/lib/harrowquill/harrowquill" || fail "the installed game is not the game as built"
for size in 16 24 32 48 64 128 256 512; do
  icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png"
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "bad icon $icon: $(file "$icon")"
done
grep -qx "Exec=harrowquill" "$PREFIX/share/applications/$ID.desktop" || fail "the menu entry does not run harrowquill"
grep -qx "Icon=$ID" "$PREFIX/share/applications/$ID.desktop" || fail "the menu entry names another icon"
desktop-file-validate "$PREFIX/share/applications/$ID.desktop" || fail "desktop-file-validate refused the menu entry"
appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" > "$WORK/appstream.txt" 2>&1 ||
  fail "appstreamcli refused the metadata: $(cat "$WORK/appstream.txt")"

chmod -R a-w "$PREFIX"
installed=$(fingerprint "$PREFIX")

# A first start: the tree is laid out under ~/.local/share, with the default configuration and no record.
HOME1="$WORK/home1"
mkdir "$HOME1"
play_once "$LAUNCHER" "$HOME1" ""
[ "$WINDOW_SIZE" = "800x600" ] || fail "the first start did not open the shipped 800x600 window"
TREE1="$HOME1/.local/share/harrowquill"
check_tree "$TREE1" "$DATA"
cmp -s "$DATA/config.cfg" "$TREE1/Harrowquill2/config.cfg" || fail "the first configuration is not the default"
[ "$(cat "$TREE1/Harrowquill2/record.txt")" = "0:0:0" ] || fail "the first record is not 0:0:0"
[ "$(stat -c %a "$TREE1")" = "700" ] || fail "the player's folder is open to others: $(stat -c %a "$TREE1")"
grep -qi "error\|could not\|cannot" "$WORK/out.txt" && fail "the game complained: $(cat "$WORK/out.txt")"

# A second start: the edited configuration (a smaller window), the record and the ghost are the player's.
sed -i 's/^width 800 height 600$/width 640 height 480/' "$TREE1/Harrowquill2/config.cfg"
printf '1:2:3' > "$TREE1/Harrowquill2/record.txt"
head -c 300 /dev/urandom > "$TREE1/Harrowquill2/ghost.run"
cp "$TREE1/Harrowquill2/config.cfg" "$WORK/config1" && cp "$TREE1/Harrowquill2/ghost.run" "$WORK/ghost1"
play_once "$LAUNCHER" "$HOME1" ""
[ "$WINDOW_SIZE" = "640x480" ] || fail "the second start did not use the edited configuration"
cmp -s "$WORK/config1" "$TREE1/Harrowquill2/config.cfg" || fail "the edited configuration changed"
[ "$(cat "$TREE1/Harrowquill2/record.txt")" = "1:2:3" ] || fail "the record changed: $(cat "$TREE1/Harrowquill2/record.txt")"
cmp -s "$WORK/ghost1" "$TREE1/Harrowquill2/ghost.run" || fail "the ghost changed"

# A second player, through XDG_DATA_HOME: a folder of their own, a record of their own.
HOME2="$WORK/home2"
mkdir "$HOME2"
play_once "$LAUNCHER" "$HOME2" "$WORK/data2"
[ "$WINDOW_SIZE" = "800x600" ] || fail "the second player did not get the default window"
check_tree "$WORK/data2/harrowquill" "$DATA"
[ "$(cat "$WORK/data2/harrowquill/Harrowquill2/record.txt")" = "0:0:0" ] || fail "the second player got another's record"
[ ! -e "$HOME2/.local" ] || fail "with XDG_DATA_HOME set the launcher still wrote into ~/.local"
[ "$(cat "$TREE1/Harrowquill2/record.txt")" = "1:2:3" ] || fail "the second player changed the first one's record"

# A course from a number: made in the first player's own courses folder, named in one line, with a record
# of its own; the classic course's record stays as it was.
echo "course 7" >> "$TREE1/Harrowquill2/config.cfg"
play_once "$LAUNCHER" "$HOME1" ""
grep -qx "Racing course 7: a lap is [0-9]* long" "$WORK/out.txt" || fail "no line names course 7: $(cat "$WORK/out.txt")"
COURSE7="$TREE1/Harrowquill2/courses/7"
[ -d "$COURSE7" ] && [ ! -L "$COURSE7" ] && [ -f "$COURSE7/files.txt" ] || fail "course 7 was not kept in the player's tree"
[ "$(cat "$COURSE7/record.txt")" = "0:0:0" ] || fail "course 7 did not start with a record of its own"
[ "$(cat "$TREE1/Harrowquill2/record.txt")" = "1:2:3" ] || fail "course 7 changed the classic course's record"
[ ! -e "$WORK/data2/harrowquill/Harrowquill2/courses" ] || fail "course 7 was made in the second player's tree"

[ "$(fingerprint "$PREFIX")" = "$installed" ] || fail "starting the game changed the installed files"
echo "install test passed"
