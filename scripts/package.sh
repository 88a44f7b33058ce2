#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds Busdrive's Debian package: out/busdrive_VERSION_ARCH.deb. Usage: scripts/package.sh [BUILD_DIR]
# The build (default build-package/) is configured for /usr without tests or benchmarks, so the
# game it packages looks first in /usr/share/busdrive. BD_JOBS limits the compilers run at once.
# Install the result with: sudo apt-get install ./out/busdrive_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build" -DCMAKE_INSTALL_PREFIX=/usr -DBD_BUILD_TESTS=OFF -DBD_BUILD_BENCH=OFF
mkdir -p "$root/out"
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >"$build/package.log" || { cat "$build/package.log"; exit 1; }
for deb in "$build"/package/busdrive_*.deb; do
  mv -f "$deb" "$root/out/"
  echo "$root/out/$(basename "$deb")"
done
