#!/usr/bin/env bash
# The processor work of a full-size frame at moments of the race, counted in instructions under callgrind.
# On a shared machine, timings of identical runs drift by 15 % and more within the hour; instruction counts
# do not: two runs of the same build and data agree to a tenth of a per cent. That makes this the yardstick
# for A/B comparisons of a shader, a model or a drawing change, where a tenth off the scene pass would be
# lost in the noise of the race views. It does not replace them: an instruction is not a nanosecond (a
# memory stall or a wider vector counts once), so confirm a gain in time before claiming it.
#
# bench_frame --race-work drives the bot through the race without drawing and at each view counts one whole
# frame, then the same pose without the post chain, then without the shadow pass too. The sound threads
# run on the real clock and would add work by the wall time valgrind takes: their libraries are left out.
#
# Usage: tools/bench/frame/work.sh [views, default 4] [game folder, default the shipped data/Harrowquill2]
#        HQ_BENCH=path/to/bench_frame picks another build of the benchmark.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
views="${1:-4}"
data="$(cd "${2:-$root/data/Harrowquill2}" && pwd)"
bench="$(realpath "${HQ_BENCH:-$root/build/tools/bench/frame/bench_frame}")"
command -v valgrind >/dev/null || { echo "work.sh: valgrind is missing (scripts/install-deps installs it)" >&2; exit 1; }
work="$(mktemp -d /tmp/harrowquill-work.XXXXXX)"

# shellcheck source=../../private_display.sh
source "$root/tools/private_display.sh"
trap 'stop_private_display; rm -rf "${work:?}"' EXIT

# The game folder as given, without its record and ghost, at full size. Its caches stay from run to run
# in a folder of their own: compressing the images again under valgrind would take a minute.
cache="${XDG_CACHE_HOME:-$HOME/.cache}/harrowquill-work"
mkdir -p "$work/bin" "$work/Harrowquill2" "$cache"
ln -s "$cache" "$work/Harrowquill2/cache"
for entry in shader models textures sounds; do ln -s "$data/$entry" "$work/Harrowquill2/$entry"; done
sed 's/^resolution .*/resolution off/' "$data/config.cfg" > "$work/Harrowquill2/config.cfg"
echo "0:0:0" > "$work/Harrowquill2/record.txt"

(cd "$work/bin" && valgrind --tool=callgrind --instr-atstart=no --smc-check=all-non-file \
   --callgrind-out-file="$work/counts" "$bench" --race-work "$views" > "$work/log.txt" 2>&1) ||
  { tail -20 "$work/log.txt" >&2; exit 1; }

python3 - "$work" "$views" <<'EOF'
import collections, glob, re, subprocess, sys
work, views = sys.argv[1], int(sys.argv[2])
sound = ("libopenal", "libvorbis", "libogg", "libm.so", "sysdeps/ieee754")
parts = collections.Counter()
for dump in glob.glob(work + "/counts.*"):
    with open(dump) as f:
        part = next((l.split("Request: ")[-1].strip() for l in f if l.startswith("desc: Trigger")), "")
    listing = subprocess.run(["callgrind_annotate", "--threshold=100", dump], capture_output=True,
                             text=True, check=True).stdout
    for line in listing.splitlines():
        m = re.match(r"\s*([\d,]+)\s+\([^)]*\)\s+(.*)$", line)
        if m and "PROGRAM TOTALS" not in line and not any(s in m.group(2) for s in sound):
            parts[part] += int(m.group(1).replace(",", ""))
m = lambda n: n / 1e6 / views
frame, nopost, noshadow = parts["frame"], parts["nopost"], parts["noshadow"]
print(f"work per full-size frame over {views} race views (million instructions, sound threads left out):")
print(f"  frame {m(frame):.1f} = shadow pass {m(nopost - noshadow):.1f} + scene pass and swap {m(noshadow):.1f}"
      f" + post chain {m(frame - nopost):.1f}")
EOF
