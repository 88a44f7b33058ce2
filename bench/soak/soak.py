#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Cost flat over long play: the driver's random-input soak (`monkey SEED MINUTES`) played for an
hour (or MINUTES), headless, with its trace's minute notes read back. Per minute it takes the level
runs started (gameplay scenes entered) and the resident memory; it prints the tenth minute beside
the mean of the last ten (goal: both within 5 %).

Usage: soak.py BUSDRIVE_BINARY [MINUTES] [SEED]   (defaults: 60 minutes, seed 7)
"""
import os
import re
import subprocess
import sys
import tempfile

NOTE = re.compile(r"^# ([0-9.]+) min: ([0-9.]+) MB resident, .* (\d+) level runs, in ")
GOAL = 0.05


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    game = os.path.abspath(sys.argv[1])
    minutes = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    with tempfile.TemporaryDirectory() as work:
        trace = os.path.join(work, "trace.txt")
        env = dict(os.environ, HOME=work, XDG_DATA_HOME=work, XDG_CONFIG_HOME=work, XDG_CACHE_HOME=work,
                   SDL_AUDIODRIVER="dummy")
        script = f"monkey {seed} {minutes} trace={trace}\n"
        run = subprocess.run([game, "--headless", "--fresh", "--script", "-"], input=script, text=True, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=work)
        notes = []
        with open(trace) as f:
            for line in f:
                m = NOTE.match(line)
                if m:
                    notes.append((float(m.group(1)), float(m.group(2)), int(m.group(3))))
    # One note a minute: runs in minute k are the difference of the counts at its ends.
    per_minute = [(notes[i][0], notes[i][1], notes[i][2] - notes[i - 1][2]) for i in range(1, len(notes))]
    if len(per_minute) < 20:
        print(f"soak: only {len(per_minute)} minutes noted (exit {run.returncode}); need 20", file=sys.stderr)
        return 1
    tenth = per_minute[9]
    last = per_minute[-10:]
    runs = sum(m[2] for m in last) / len(last)
    mb = sum(m[1] for m in last) / len(last)
    print(f"soak {minutes} min, seed {seed} (monkey exit {run.returncode}); load {open('/proc/loadavg').read().split()[:3]}")
    print(f"  tenth minute: {tenth[2]} level runs, {tenth[1]:.1f} MB resident")
    print(f"  last ten minutes: {runs:.1f} level runs a minute, {mb:.1f} MB resident")
    dr = (runs - tenth[2]) / tenth[2] if tenth[2] else float("inf")
    dm = (mb - tenth[1]) / tenth[1]
    print(f"  change: runs {dr * 100:+.1f} %, memory {dm * 100:+.1f} % (goal: within {GOAL * 100:.0f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
