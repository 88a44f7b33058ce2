#!/usr/bin/env bash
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
echo "== demo against SuperTuxKart (whole processes)"
"$root/scripts/bench-demo.sh" "$root/build/src/app/busdrive" || failed+=(bench-demo.sh)
if [ ${#failed[@]} -ne 0 ]; then
  echo "bench: failed: ${failed[*]}" >&2
  exit 1
fi
