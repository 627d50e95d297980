#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it from data/bin.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target harrowquill
record=data/Harrowquill2/record.txt
[ -f "$record" ] || echo "0:0:0" > "$record"
cd data/bin
exec ./harrowquill
