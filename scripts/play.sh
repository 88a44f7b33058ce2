#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what Busdrive needs, builds it and starts the game in a window. Without a display it
# says so and runs the headless demo instead (the autopilot drives a level).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DBD_BUILD_TESTS=OFF -DBD_BUILD_BENCH=OFF
game="$root/build/src/app/busdrive"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the headless demo instead (busdrive --headless --demo)."
  exec "$game" --headless --demo "$@"
fi
exec "$game" "$@"
