#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/install-deps.sh"
if ! dpkg-query -W -f='${Status}' clang libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
CC=clang CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DBD_BUILD_FUZZ=ON -DBD_BUILD_TESTS=OFF -DBD_BUILD_BENCH=OFF
for t in fuzz_scene fuzz_driver fuzz_picture fuzz_model; do
  corpus="$root/build-fuzz/corpus-$t"
  mkdir -p "$corpus"
  cp -n "$root"/fuzz/corpus/*/* "$corpus"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  "$root/build-fuzz/fuzz/$t" -max_total_time="$seconds" -max_len=65536 "$corpus"
done
