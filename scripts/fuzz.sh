#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Fuzzing, and the instrumented build it runs in. Every library of the game is built with clang,
# coverage for libFuzzer and the address and undefined-behaviour sanitizers (the parsers under
# test live in those libraries, not in the targets' own files). The same tree holds the tests and
# the game itself, so scripts/test.sh runs the unit tests, the scenarios and the soak under the
# sanitizers from it.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]  run each target for SECONDS (default 60), starting from
#                                          its kept corpus; what it finds goes to a working corpus
#   scripts/fuzz.sh replay [TARGET...]     run each target once over every input of its kept corpus
#   scripts/fuzz.sh merge [TARGET...]      add to the kept corpus (fuzz/corpus/NAME) the inputs of the
#                                          working corpus that reach code the kept ones do not
#   scripts/fuzz.sh build                  build the whole instrumented tree (tests and the game too)
#
# With no TARGET every target of fuzz/CMakeLists.txt runs. BD_JOBS: compilers at once.
# BD_FUZZ_JOBS: targets fuzzed at once (default 1: the machine is shared, CI has two cores).
# BD_FUZZ_BUILD: the instrumented tree (default build-fuzz). A crash, leak, timeout or sanitizer
# report is kept as BUILD/crash-TARGET-<hash> (replay it: BUILD/fuzz/TARGET FILE) and makes the
# script exit 1 once every target has run. The last lines print one row a target: executions,
# executions a second, seconds, and the number of faults.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BD_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
parallel="${BD_FUZZ_JOBS:-1}"

mode=run
case "${1:-}" in
  replay|merge|build) mode="$1"; shift ;;
esac
seconds=60
if [ "$mode" = run ] && [ $# -gt 0 ]; then seconds="$1"; shift; fi
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^bd_fuzz(\(fuzz_[a-z_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
fi

"$root/scripts/install-deps.sh" >/dev/null

# fuzzer-no-link: coverage for libFuzzer in every object; the fuzz targets link libFuzzer itself,
# everything else gets the sanitizers' own (empty) coverage hooks. -O1 with line tables only keeps
# stack traces readable and the tree small; assertions stay on. The project's warnings are GCC's:
# flags GCC knows and clang does not, and warnings only clang gives, are not errors here. Clang 14 cannot evaluate libstdc++ 12's std::string at compile
# time, so the one constinit object (the game state) is initialised before main() like any other
# static object in this build.
# Clang 14's check of calls through function pointers (-fsanitize=function, part of "undefined")
# cannot assemble coroutines ("Cannot represent a difference across sections": the scene loader's
# staged loads are coroutines), so it is left out; every other undefined-behaviour check stays.
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
instrument="$instrument -Wno-unknown-warning-option -Wno-error=unused-lambda-capture -Dconstinit="
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBD_BATCH_SIZE="${BD_BATCH_SIZE:-16}" \
  -DBD_BUILD_FUZZ=ON -DBD_BUILD_TESTS=ON -DBD_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
if [ "$mode" = build ]; then
  cmake --build "$build" -j "$jobs"
  exit 0
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Leaks are faults too; a fault stops the target's run and is kept.
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
flags=(-max_len=65536 -timeout=25 -rss_limit_mb=2048 -print_final_stats=1)

# One target: its figures go to BUILD/fuzz-TARGET.log, and "TARGET RUNS PER_SECOND SECONDS FAULTS"
# to BUILD/fuzz-TARGET.row.
run_target() {
  local t="$1" kept="$root/fuzz/corpus/${1#fuzz_}" work="$build/corpus-$1" log="$build/fuzz-$1.log"
  local dict="$root/fuzz/dict/${1#fuzz_}.dict" extra=() start end status=0
  [ -f "$dict" ] && extra+=(-dict="$dict")
  # The driver's inputs play the whole game. libFuzzer's check for leaks after each input runs it
  # again and scans the heap whenever an input leaves memory allocated, which a game's caches and
  # log always do, and the entropic schedule keeps counts for each of the ~19,000 features an
  # input reaches; together they took nine tenths of its time. Leaks are still checked when the
  # run ends and in the replay of the kept corpus.
  [ "$mode" = run ] && [ "$t" = fuzz_driver ] && extra+=(-detect_leaks=0 -entropic=0)
  mkdir -p "$work"
  start=$(date +%s)
  case "$mode" in
    run)
      # New inputs are written to the first folder only: the kept corpus is read, not changed.
      (cd "$build" && nice -n 10 "$build/fuzz/$t" "${flags[@]}" "${extra[@]}" -max_total_time="$seconds" \
        -artifact_prefix="$build/crash-$t-" "$work" "$kept") >"$log" 2>&1 || status=1 ;;
    replay)
      (cd "$build" && nice -n 10 "$build/fuzz/$t" "${flags[@]}" -runs=0 -artifact_prefix="$build/crash-$t-" "$kept") \
        >"$log" 2>&1 || status=1 ;;
    merge)
      (cd "$build" && nice -n 10 "$build/fuzz/$t" "${flags[@]}" -merge=1 -artifact_prefix="$build/crash-$t-" \
        "$kept" "$work") >"$log" 2>&1 || status=1 ;;
  esac
  end=$(date +%s)
  local runs per
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  per=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  local faults
  faults=$(find "$build" -maxdepth 1 -name "crash-$t-*" -newer "$build/.fuzz-start" 2>/dev/null | wc -l)
  [ $status -ne 0 ] && [ "$faults" -eq 0 ] && faults=1
  echo "$t ${runs:-?} ${per:-?} $((end - start)) $faults" >"$build/fuzz-$t.row"
  if [ $status -ne 0 ]; then
    echo "== $t: a fault (see $log)" >&2
    tail -n 40 "$log" >&2
  fi
  return $status
}

touch "$build/.fuzz-start"
status=0
running=0
for t in "${targets[@]}"; do
  rm -f "$build/fuzz-$t.row"
  if [ "$mode" = run ]; then echo "== $t for ${seconds}s"; else echo "== $t: $mode"; fi
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

printf '%-22s %12s %10s %8s %7s\n' target executions "per second" seconds faults
for t in "${targets[@]}"; do
  if [ -f "$build/fuzz-$t.row" ]; then
    read -r name runs per secs faults <"$build/fuzz-$t.row"
    printf '%-22s %12s %10s %8s %7s\n' "$name" "$runs" "$per" "$secs" "$faults"
  fi
done
exit $status
