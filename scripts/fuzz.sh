#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s).
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]   (BD_JOBS limits the build's parallel jobs)
# With no TARGET every target of fuzz/CMakeLists.txt runs, one after the other.
# Every library of the game is built with coverage and the address and undefined-behaviour
# sanitizers, not only the targets' own files: the parsers under test live in those libraries.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(sed -n 's/^bd_fuzz(\(fuzz_[a-z_]*\) .*/\1/p' "$root/fuzz/CMakeLists.txt")
fi
build="$root/build-fuzz"
"$root/scripts/install-deps.sh"
if ! dpkg-query -W -f='${Status}' clang libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    clang libclang-rt-14-dev
fi

# fuzzer-no-link: coverage for libFuzzer in every object; the targets link libFuzzer itself.
# Warning flags GCC knows and clang does not are not errors here. Clang 14 cannot evaluate
# libstdc++ 12's std::string at compile time, so the one constinit object (the game state) is
# initialised before main() like any other static object in this build.
instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
instrument="$instrument -Wno-unknown-warning-option -Dconstinit="
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBD_BATCH_SIZE=16 \
  -DBD_BUILD_FUZZ=ON -DBD_BUILD_TESTS=OFF -DBD_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus-$t"
  mkdir -p "$corpus"
  cp -n "$root"/fuzz/corpus/"${t#fuzz_}"/* "$corpus"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  # Crashes are written beside the corpus (crash-<hash>); the run goes on to the next target.
  (cd "$build" && "$build/fuzz/$t" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/$t-" "$corpus") || status=1
done
exit $status
