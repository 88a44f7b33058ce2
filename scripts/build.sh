#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures and builds Busdrive. Usage: scripts/build.sh [BUILD_DIR] [extra cmake args...]
# BD_JOBS sets how many compilers run at once (default: one a core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
jobs="${BD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Combined builds: each compiler run reads the heavy headers (JSON, Bullet, glm) once for many
# sources, which more than halves a clean build on two cores.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBD_BATCH_SIZE=16 "$@" >/dev/null
cmake --build "$build" -j "$jobs"
