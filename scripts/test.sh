#!/usr/bin/env bash
# Installs what Busdrive needs, builds it and runs every test: unit tests, driver scenarios,
# end-to-end drives and the window tests under a virtual display, then the unit tests again in an
# address + undefined-behaviour sanitizer build. BD_JOBS limits how many compilers and tests run at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"

echo "== build"
"$root/scripts/build.sh" "$root/build" -DBD_BUILD_TESTS=ON -DBD_BUILD_BENCH=OFF
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 600

echo "== sanitizer build (address, undefined)"
"$root/scripts/build.sh" "$root/build-asan" -DBD_SANITIZE=ON -DBD_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== unit tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -L unit --timeout 900
echo "== all tests passed"
