#!/usr/bin/env bash
# Frame rate of the real game on the shipped course. First what a player sees: the driving bot races both
# laps in the game's own loop on the real clock with the sound engine running, at full size and in the
# shipped configuration (automatic resolution scale), and at full size once more against the ghost of the
# first race, as a player who has set a record meets it; each prints the frame rate's median and 5th
# percentile, the average scale and the median frame in full-screen passes; then the automatic scale
# replayed on the full-size race's frame times (tools/bench/scale). Then, under an Xvfb display of its own
# with Mesa's software renderer, with the full-size picture: every effect on, then bloom off, then shadows
# off. Each of these runs drives with X key events for a while (accelerate, steer a little, brake) with the
# frame-rate line on (F2), and the frame times are read from those lines. Then top speed, W held from the
# start with the sound engine running: the real game at full size, and the game's own loop in the shipped
# configuration (with its automatic resolution scale), which also reports the average scale chosen. Held
# from the start, W runs the scooter into the first obstacle after some seconds, and most of the run is the
# explosion: the game's own loop also reports the frames before and after the crash apart. A yardstick
# measured in the same run, one full-screen textured pass, tells how fast this machine draws.
#
# Usage: tools/bench/fps/fps.sh [seconds per run, default 20]   (HQ_RACE_ONLY=1: the races alone)   (after a build: ./test.sh or cmake --build build)
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
seconds="${1:-20}"
game="$root/data/bin/harrowquill"
bench="$root/build/tools/bench/frame/bench_frame"
work="$(mktemp -d /tmp/harrowquill-fps.XXXXXX)"

# shellcheck source=../../private_display.sh
source "$root/tools/private_display.sh"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  stop_private_display
  rm -rf "${work:?}"
}
trap cleanup EXIT

# A game folder beside the shipped data with the configuration of the run. The caches stay from run to
# run, as they do from start to start of a player's game.
prepare() {
  [ -d "$work/Harrowquill2/cache" ] && mv "$work/Harrowquill2/cache" "$work/cache"
  rm -rf "${work:?}/bin" "${work:?}/Harrowquill2"
  mkdir -p "$work/bin" "$work/Harrowquill2"
  [ -d "$work/cache" ] && mv "$work/cache" "$work/Harrowquill2/cache"
  for entry in shader models textures sounds; do ln -s "$root/data/Harrowquill2/$entry" "$work/Harrowquill2/$entry"; done
  sed "$1" "$root/data/Harrowquill2/config.cfg" > "$work/Harrowquill2/config.cfg"
  echo "0:0:0" > "$work/Harrowquill2/record.txt"
}

hold() { xdotool keydown --window "$1" "$2"; sleep "$3"; xdotool keyup --window "$1" "$2"; }

# The full-size picture of the classic game.
full='s/^resolution .*/resolution off/'

# Prints "median p95" frame times in ms of one run; $1 a sed script for the configuration, $2 extra keys,
# $3 "top" to hold W from the start to the end instead of the mixed driving.
run() {
  prepare "$1"
  (cd "$work/bin" && exec "$game" > "$work/out.txt" 2>/dev/null) &
  game_pid=$!
  local window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && grep -q -- "---NEW RACE---" "$work/out.txt" 2>/dev/null && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no game window" >&2; exit 1; }
  [ "${3:-}" = top ] && xdotool keydown --window "$window" w
  [ -n "$2" ] && hold "$window" "$2" 0.5
  hold "$window" F2 0.5
  local end=$((SECONDS + seconds))
  if [ "${3:-}" = top ]; then
    sleep "$seconds"; xdotool keyup --window "$window" w
  else
    while [ $SECONDS -lt "$end" ]; do
      hold "$window" w 2; hold "$window" a 0.3; hold "$window" d 0.3; hold "$window" s 1.5
    done
  fi
  kill "$game_pid"; wait "$game_pid" 2>/dev/null || true; game_pid=""
  # Skip the first lines: the frame-rate line starts with the frame that began before F2 was seen.
  grep '^fps: ' "$work/out.txt" | tail -n +5 | awk '{ if ($2 > 0) print 1000 / $2 }' | sort -g |
    awk '{ t[NR] = $1 } END { if (NR == 0) { print "0 0"; exit } m = t[int((NR + 1) / 2)]; p = t[int(NR * 0.95 + 0.5)]; printf "%.1f %.1f\n", m, p }'
}

# The bot's race with the configuration of the sed script $1, or with "" in the folder as the race before
# left it: its record set and the ghost of its run in place. With $2, a line a frame is written there.
race() {
  [ -n "$1" ] && prepare "$1"
  (cd "$work/bin" && env ${2:+HQ_RACE_TRACE="$2"} "$bench" --race 2>/dev/null | grep '^race' ||
    echo "race: no figures")
}
# A first start fills the caches, so that every run below starts as a player's second start does.
prepare "$full"
(cd "$work/bin" && "$bench" --race-views 1 >/dev/null 2>&1) || true
printf 'race at full size:\n%s\n' "$(race "$full" "$work/full_race.txt")"
# A player who has set a record races its ghost: the scooter and rider drawn a second time, translucent.
printf 'race at full size against the ghost of the race before:\n%s\n' "$(race "")"
printf 'race in the shipped configuration:\n%s\n' "$(race 's/^//')"
printf 'the automatic scale replayed on the full-size race (tools/bench/scale):\n%s\n' \
  "$("$root/build/tools/bench/scale/bench_scale" "$work/full_race.txt" 2>&1 || true)"
[ -n "${HQ_RACE_ONLY:-}" ] && exit 0

read -r all_median all_p95 < <(run "$full" "")
read -r nobloom_median nobloom_p95 < <(run "$full; s/bloom 1/bloom 0/" "")
read -r noshadow_median noshadow_p95 < <(run "$full" F8)
read -r top_median top_p95 < <(run "$full" "" top)
prepare 's/^//'
shipped_top=$(cd "$work/bin" && "$bench" --top-speed "$seconds" 2>/dev/null | grep -A2 '^top speed' || true)
prepare "$full"
yardstick=$(cd "$work/bin" && "$bench" --fullscreen-pass 2>/dev/null | awk '/fullscreen pass median ms/ {print $5}')

printf 'all effects:  median %s ms, 95th percentile %s ms\n' "$all_median" "$all_p95"
printf 'bloom off:    median %s ms, 95th percentile %s ms\n' "$nobloom_median" "$nobloom_p95"
printf 'shadows off:  median %s ms, 95th percentile %s ms\n' "$noshadow_median" "$noshadow_p95"
printf 'top speed:    median %s ms, 95th percentile %s ms (full size, W held, sound on)\n' "$top_median" "$top_p95"
printf 'shipped configuration, %s\n' "${shipped_top:-top speed: no figures}"
printf 'one full-screen textured pass: median %s ms\n' "$yardstick"
awk -v f="$all_median" -v y="$yardstick" 'BEGIN { printf "fps median all-effects: %.1f, frame/fullscreen-pass ratio: %.1f\n", (f > 0 ? 1000 / f : 0), (y > 0 ? f / y : 0) }'
