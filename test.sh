#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
# GL and end-to-end tests run on a private Xvfb display with Mesa's software renderer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps

jobs=2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"

# A second build of the library and its tests with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DHQ_SANITIZE=ON -DHQ_BUILD_TOOLS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"

# The fuzz targets, a clang project of their own (tools/fuzz/README).
cmake -S tools/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$jobs"

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/tmp/harrowquill-xvfb.log 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY="$display"
export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
# The leak check's thread stop reads the dynamic TLS of every thread; Mesa's driver, loaded at run time,
# sometimes leaves an entry there that is not a valid range, and the check then crashes at exit
# ("Tracer caught signal 11"). Our code keeps nothing in dynamic TLS, so it is not tracked.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
(cd build && ctest --output-on-failure -j"$jobs") || status=1
(cd build-sanitize && ctest --output-on-failure -j"$jobs") || status=1

# Each fuzz target for a bounded time from its seeds; any crash, hang, leak or misreading fails the run
# and leaves its input in build-fuzz/findings/.
fuzz_seconds="${FUZZ_SECONDS:-20}"
mkdir -p build-fuzz/findings
for target in config mesh record ghost texture_cache; do
  mkdir -p "build-fuzz/work/$target"
  if ! ./build-fuzz/${target}_fuzzer "build-fuzz/work/$target" "tools/fuzz/corpus/$target" \
      -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=1 \
      -artifact_prefix="build-fuzz/findings/$target-" >"build-fuzz/$target.log" 2>&1; then
    echo "fuzz: $target found a problem:" && tail -40 "build-fuzz/$target.log"
    status=1
  else
    echo "fuzz: $target $(grep -o 'Done [0-9]* runs' "build-fuzz/$target.log"), no finding"
  fi
done
exit $status
