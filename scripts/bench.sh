#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds and runs every benchmark (the window ones under a virtual display) and prints the figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DBD_BUILD_BENCH=ON
# A benchmark that fails is named at the end; the others still give their figures.
failed=()
for b in $(find "$root/build/bench" -maxdepth 3 -type f -executable -name '*_bench' | sort); do
  echo "== $(basename "$b")"
  case "$b" in
    *render*|*window*) xvfb-run -a -s "-screen 0 1280x720x24" "$b" || failed+=("$(basename "$b")") ;;
    *) "$b" || failed+=("$(basename "$b")") ;;
  esac
done

# The heaviest level in a window on its own (its resident memory not mixed with the levels before
# it), then on two cores as a small machine runs it (the software GL driver draws on as many
# threads as it is told there are cores). Wall-time figures depend on what else the machine runs,
# so the load average is printed beside them.
heaviest=13
render="$root/build/bench/game/game_render_bench"
echo "== game_render_bench, level $heaviest alone (load average $(cut -d' ' -f1-3 /proc/loadavg))"
xvfb-run -a -s "-screen 0 1280x720x24" "$render" --benchmark_filter="Rendering/$heaviest/"
echo "== game_render_bench, level $heaviest on two cores (load average $(cut -d' ' -f1-3 /proc/loadavg))"
LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" "$render" --benchmark_filter="Rendering/$heaviest/"

# Counted in instructions, the frame of every level against its bare Bullet copy and against
# Bullet's step plus the vehicle's (figures that do not depend on the machine's load).
echo "== level frames in instructions (callgrind)"
python3 "$root/bench/game/frame_instructions.py" "$root/build/bench/game/game_bench" || failed+=(frame_instructions.py)

# An hour of random play (BD_SOAK_MINUTES to change it): level runs a minute and resident memory
# at its end against its tenth minute.
echo "== soak"
python3 "$root/bench/soak/soak.py" "$root/build/src/app/busdrive" "${BD_SOAK_MINUTES:-60}" || failed+=(soak.py)

echo "== demo against SuperTuxKart (whole processes)"
"$root/scripts/bench-demo.sh" "$root/build/src/app/busdrive" || failed+=(bench-demo.sh)
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
