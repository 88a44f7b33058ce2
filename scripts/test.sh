#!/usr/bin/env bash
# Installs what Busdrive needs, builds it and runs every test: unit tests, driver scenarios,
# end-to-end drives, the robustness tests (kills, a full disk, a read-only folder) and the window
# tests under a virtual display. Then, in the instrumented build (clang, with the address and
# undefined-behaviour sanitizers and leak checking; scripts/fuzz.sh), the same tests bar the window
# ones, a random-input soak of the whole game, and every fuzz target over its kept corpus and for a
# while of fuzzing.
#
# BD_JOBS limits how many compilers and tests run at once. BD_SOAK_MINUTES (default 5) and
# BD_FUZZ_SECONDS (default 15 a target) set how long the soak and the fuzzing run; BD_SOAK_SEED
# picks the soak's seed (default: a new one each run, printed so a failure can be replayed).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export BD_JOBS="$jobs"
san="$root/build-fuzz"

echo "== build"
"$root/scripts/build.sh" "$root/build" -DBD_BUILD_TESTS=ON -DBD_BUILD_BENCH=OFF
echo "== tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 600

echo "== instrumented build (address, undefined, coverage for the fuzzers)"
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
echo "== soak under the sanitizers: seed $seed, $minutes minutes (replay: $san/soak-trace.txt)"
# Memory growth is judged by the long soak of an uninstrumented build: the sanitizers' own
# quarantine grows for a while by design.
soak_data=$(mktemp -d)
trap 'rm -rf "$soak_data"' EXIT
if ! echo "monkey $seed $minutes growth=1000 trace=$san/soak-trace.txt" |
    "$san/src/app/busdrive" --headless --data-dir "$soak_data" --fresh --script - >"$san/soak-reply.json"; then
  echo "the soak failed (seed $seed):"
  cat "$san/soak-reply.json"
  tail -n 30 "$san/soak-trace.txt"
  exit 1
fi
python3 -c 'import json,sys; m=json.load(open(sys.argv[1]))["monkey"]; print("soak: %d actions, %.1f h of frames, scenes %s" % (m["actions"], m["gameFrames"]/216000, ", ".join("%s %d" % (k, v["entries"]) for k, v in m["scenes"].items())))' "$san/soak-reply.json"

echo "== fuzz targets: kept corpora, then ${BD_FUZZ_SECONDS:-15} s each"
BD_FUZZ_JOBS="${BD_FUZZ_JOBS:-2}" "$root/scripts/fuzz.sh" replay
BD_FUZZ_JOBS="${BD_FUZZ_JOBS:-2}" "$root/scripts/fuzz.sh" "${BD_FUZZ_SECONDS:-15}"
echo "== all tests passed"
