#!/usr/bin/env bash
# Start-up of the real game on the shipped data: time from exec to the first race frame on screen and the
# resident memory after 10 s of driving, median of several starts; first with the cache folder (compressed
# textures, linked programs) removed before every start (cold), then with the caches the first of those
# starts wrote (warm).
#
# Usage: tools/bench/startup/startup.sh [starts, default 5]   (after a build: ./test.sh or cmake --build build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
starts="${1:-5}"
game="$root/data/bin/harrowquill"
bench="$root/build/tools/bench/startup/bench_startup"
work="$(mktemp -d /tmp/harrowquill-startup.XXXXXX)"

# shellcheck source=../../private_display.sh
source "$root/tools/private_display.sh"
trap 'stop_private_display; rm -rf "${work:?}"' EXIT

# A game folder beside the shipped data, with a record of its own.
mkdir -p "$work/bin" "$work/Harrowquill2"
for entry in shader models textures sounds; do ln -s "$root/data/Harrowquill2/$entry" "$work/Harrowquill2/$entry"; done
cp "$root/data/Harrowquill2/config.cfg" "$work/Harrowquill2/config.cfg"
echo "0:0:0" > "$work/Harrowquill2/record.txt"

cd "$work/bin"
echo "cold (no textures or programs cached):"
"$bench" "$game" "$starts" --remove "$work/Harrowquill2/cache"
echo "warm (caches in place):"
"$bench" "$game" "$starts"
