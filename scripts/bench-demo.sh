#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The headless demo as a whole process (`busdrive --headless --demo --fresh`: start-up, the first
# simple level driven by the autopilot to its end, shut-down) against SuperTuxKart's own profile
# run with one kart on the track the benchmark names (`-R --no-graphics --track=lighthouse --profile-time=300`), timed in turn, A B A B ..., so that a
# change in the machine's load falls on both. Each side's figure is its real-time multiple: game
# seconds simulated per second of wall time (the demo's from the seconds of its last line,
# SuperTuxKart's the 300 s it is told to profile). Prints the medians and their ratio (goal: the
# demo at least 2.5 times SuperTuxKart's multiple).
# Usage: scripts/bench-demo.sh [BUSDRIVE_BINARY]   (BD_DEMO_RUNS: pairs timed, default 5)
# SuperTuxKart is installed here when missing, for this measurement only: the game never needs it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-$root/build/src/app/busdrive}"
runs="${BD_DEMO_RUNS:-5}"
stk=/usr/games/supertuxkart
stk_seconds=300

if ! dpkg-query -W -f='${Status}' supertuxkart 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y supertuxkart
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/stk-home" "$work/game-home"

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\\n\", $1 }"; }

# Wall seconds of one demo; its game seconds into $work/game_seconds.
demo_once() {
  local t0 t1
  t0=$(now)
  HOME="$work/game-home" XDG_DATA_HOME="$work/game-home" SDL_AUDIODRIVER=dummy \
    "$game" --headless --demo --fresh >"$work/demo.out" 2>&1
  t1=$(now)
  python3 - "$work/demo.out" >"$work/game_seconds" <<'EOF'
import json, sys
last = [l for l in open(sys.argv[1]) if l.startswith("{")][-1]
body = json.loads(last)
print(body.get("seconds", body.get("body", {}).get("seconds", 0)))
EOF
  calc "$t1 - $t0"
}

stk_once() {
  local t0 t1
  t0=$(now)
  HOME="$work/stk-home" "$stk" -R --no-graphics --track=lighthouse --profile-time=$stk_seconds --numkarts=1 >"$work/stk.out" 2>&1
  t1=$(now)
  calc "$t1 - $t0"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

demo_once >/dev/null  # warm-up: the files both read come into the page cache
stk_once >/dev/null
: >"$work/demo_x"
: >"$work/stk_x"
: >"$work/pair"
for _ in $(seq "$runs"); do
  d=$(demo_once)
  g=$(cat "$work/game_seconds")
  s=$(stk_once)
  dx=$(calc "$g / $d")
  sx=$(calc "$stk_seconds / $s")
  echo "$dx" >>"$work/demo_x"
  echo "$sx" >>"$work/stk_x"
  calc "$dx / $sx" >>"$work/pair"
  printf 'demo %.1f game s in %.3f s wall (%.0fx)   supertuxkart %d game s in %.3f s wall (%.0fx)\n' \
    "$g" "$d" "$dx" "$stk_seconds" "$s" "$sx"
done
printf 'median real-time multiple: demo %.0fx, supertuxkart %.0fx; ratio (median of pairs) %.2f (goal: at least 2.5); load %s\n' \
  "$(median <"$work/demo_x")" "$(median <"$work/stk_x")" "$(median <"$work/pair")" "$(cut -d' ' -f1-3 /proc/loadavg)"
