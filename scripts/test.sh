#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what Busdrive needs, builds it and runs every test: unit tests, driver scenarios,
# end-to-end drives, the robustness tests (kills, a full disk, a read-only folder) and the window
# tests under a virtual display. Then, in the instrumented build (clang, with the address and
# undefined-behaviour sanitizers and leak checking; scripts/fuzz.sh), the same tests bar the window
# ones, a random-input soak of the whole game, and every fuzz target over its kept corpus and for a
# while of fuzzing.
#
# BD_JOBS limits how many compilers and tests run at once. BD_SOAK_MINUTES (default 5) and
# BD_FUZZ_SECONDS (default 30 a target) set how long the soak and the fuzzing run; BD_SOAK_SEED
# picks the soak's seed (default: a new one each run, printed so a failure can be replayed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export BD_JOBS="$jobs"
san="$root/build-fuzz"

# The tests' own tree: the optimiser's first level without debug information and large combined
# batches, which builds in about half the time of the tree the game is played from (build/, by
# play.sh); the sanitizer tree below keeps line tables for its reports.
test_build="$root/build-test"
echo "== build"
"$root/scripts/build.sh" "$test_build" -DBD_BUILD_TESTS=ON -DBD_BUILD_BENCH=OFF -DBD_BATCH_SIZE=64 \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g0 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g0 -DNDEBUG"
echo "== tests"
ctest --test-dir "$test_build" --output-on-failure -j "$jobs" --timeout 600

echo "== instrumented build (address, undefined, coverage for the fuzzers)"
export BD_BATCH_SIZE=64  # every fuzz.sh call below configures the same tree alike
"$root/scripts/fuzz.sh" build
# Leaks fail a test too. The window tests stay out: the GL driver's own allocations are not ours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== unit tests, scenarios, drives and robustness tests under the sanitizers"
# Every bus through every level is the one long drive (a minute under the sanitizers on two
# cores); it runs in the ordinary build above, the levels' own drives run here.
ctest --test-dir "$san" --output-on-failure -j "$jobs" -L "unit|scenario" -LE gui \
  -E '^scenario\.buses\.every_bus_finishes_the_levels$' --timeout 900

minutes="${BD_SOAK_MINUTES:-5}"
seed="${BD_SOAK_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
fuzz_seconds="${BD_FUZZ_SECONDS:-30}"
echo "== soak under the sanitizers (seed $seed, $minutes minutes; replay: $san/soak-trace.txt) beside the"
echo "   fuzz targets (kept corpora, then $fuzz_seconds s each): the soak is one thread, the fuzzers take the other core"
# Memory growth is judged by the long soak of an uninstrumented build: the sanitizers' own
# quarantine grows for a while by design.
soak_data=$(mktemp -d)
trap 'rm -rf "$soak_data"' EXIT
echo "monkey $seed $minutes growth=1000 trace=$san/soak-trace.txt" |
  "$san/src/app/busdrive" --headless --data-dir "$soak_data" --fresh --script - >"$san/soak-reply.json" &
soak=$!
fuzz_failed=0
BD_FUZZ_JOBS="${BD_FUZZ_JOBS:-1}" "$root/scripts/fuzz.sh" replay || fuzz_failed=1
BD_FUZZ_JOBS="${BD_FUZZ_JOBS:-1}" "$root/scripts/fuzz.sh" "$fuzz_seconds" || fuzz_failed=1
if ! wait "$soak"; then
  echo "the soak failed (seed $seed):"
  cat "$san/soak-reply.json"
  tail -n 30 "$san/soak-trace.txt"
  exit 1
fi
python3 -c 'import json,sys; m=json.load(open(sys.argv[1]))["monkey"]; print("soak: %d actions, %.1f h of frames, scenes %s" % (m["actions"], m["gameFrames"]/216000, ", ".join("%s %d" % (k, v["entries"]) for k, v in m["scenes"].items())))' "$san/soak-reply.json"
if [ "$fuzz_failed" -ne 0 ]; then
  echo "a fuzz target found a fault (see above)"
  exit 1
fi
echo "== all tests passed"
