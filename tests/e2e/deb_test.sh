#!/usr/bin/env bash
# Guards the Debian package: cpack builds it with the libraries it needs worked out from the binaries, it
# holds the launcher, the game, the data, the menu entry, the icons and the metadata under /usr and nothing
# a player made, and unpacked anywhere its launcher starts a race.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/install_lib.sh"

cpack --config "$INSTALL_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK/package" > "$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -20 "$WORK/cpack.log")"
packages=("$WORK"/package/harrowquill_*_amd64.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "expected one harrowquill_<version>_amd64.deb: ${packages[*]}"
DEB="${packages[0]}"

[ "$(dpkg-deb -f "$DEB" Package)" = "harrowquill" ] || fail "the package is not called harrowquill"
[ "$(dpkg-deb -f "$DEB" Section)" = "games" ] || fail "the package is not in the games section"
depends=$(dpkg-deb -f "$DEB" Depends)
for library in libc6 libstdc++6 libglfw3 libglew libopenal1 libvorbisfile3 libdevil1c2; do
  [[ "$depends" == *"$library"* ]] || fail "the package does not depend on $library: $depends"
done

dpkg-deb -c "$DEB" | awk '{print $2, $6}' > "$WORK/contents.txt"
grep -v '^root/root ' "$WORK/contents.txt" && fail "files in the package not owned by root"
ID=$(grep -o 'usr/share/applications/.*\.desktop' "$WORK/contents.txt" | xargs basename | sed 's/\.desktop$//')
[ -n "$ID" ] || fail "no menu entry in the package"
expected=(usr/bin/harrowquill usr/lib/harrowquill/harrowquill usr/share/harrowquill/config.cfg
  usr/share/applications/$ID.desktop usr/share/metainfo/$ID.metainfo.xml)
for size in 16 24 32 48 64 128 256 512; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$ID.png"); done
for folder in shader textures models sounds; do
  while read -r file; do expected+=("usr/share/harrowquill/$folder/${file#./}"); done < <(cd "$DATA_DIR/$folder" && find . -type f)
done
for file in "${expected[@]}"; do
  grep -qx "root/root \./$file" "$WORK/contents.txt" || fail "the package lacks /$file"
done
grep -E 'record\.txt|ghost\.run|courses' "$WORK/contents.txt" && fail "the package holds a player's files"

# Unpacked into a folder of its own, the launcher finds its game and data there and starts the race.
dpkg-deb -x "$DEB" "$WORK/root"
mkdir "$WORK/home"
play_once "$WORK/root/usr/bin/harrowquill" "$WORK/home" ""
check_tree "$WORK/home/.local/share/harrowquill" "$WORK/root/usr/share/harrowquill"
echo "package test passed"
