#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The level frame in instructions, which do not depend on the machine's load.

Runs the level benchmark (game_bench's BM_LevelFrameAgainstBareBullet: a minute of the autopilot's
driving, the bare Bullet copy stepped in step with the game) under valgrind's callgrind, counting
only inside bd::bench::measuredGameFrame (the game's frame) and bd::bench::measuredBareSteps (the
copy's steps for that frame); the scene load and the first second are left out. From the call
graph it takes, inside the game's frame, Bullet's own step (btDiscreteDynamicsWorld::stepSimulation
called from the game's world) and the vehicle's step (bd::vehicle::VehicleDynamics::step, its wheel
rays included). Prints per level the frame against the copy and against Bullet's step plus the
vehicle step (goal: at most 1.2 for both on every level).

Usage: frame_instructions.py GAME_BENCH [LEVEL ...]   (default: every level, 0-14)
BD_JOBS sets how many levels run at once (default 3).
"""
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

GOAL = 1.2
NAME_RE = re.compile(r"^\((\d+)\)(?: (.*))?$")


def parse(path):
    """Inclusive costs of the calls in a callgrind file: {(caller, callee): Ir}."""
    names = {}
    arcs = {}

    def name(spec):
        m = NAME_RE.match(spec)
        if not m:
            return spec
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), spec)

    current = None
    callee = None
    take_call_cost = False
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("fn="):
                current = name(line[3:])
            elif line.startswith("cfn="):
                callee = name(line[4:])
            elif line.startswith("calls="):
                take_call_cost = True
            elif take_call_cost and line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                arcs[(current, callee)] = arcs.get((current, callee), 0) + cost
                take_call_cost = False
    return arcs


def total(arcs, caller=None, callee=None):
    return sum(c for (a, b), c in arcs.items()
               if (caller is None or (a and caller in a)) and (callee is None or (b and callee in b)))


def measure(bench, level, work):
    out = os.path.join(work, f"level{level}.callgrind")
    home = os.path.join(work, f"home{level}")
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home)
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                    "--toggle-collect=bd::bench::measuredGameFrame*",
                    "--toggle-collect=bd::bench::measuredBareSteps*", bench,
                    f"--benchmark_filter=BM_LevelFrameAgainstBareBullet/{level}/"],
                   cwd=home, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    arcs = parse(out)
    frame = total(arcs, callee="bd::bench::measuredGameFrame")
    bare = total(arcs, callee="bd::bench::measuredBareSteps")
    bullet = total(arcs, caller="bd::phys::World::step(", callee="btDiscreteDynamicsWorld::stepSimulation")
    vehicle = total(arcs, callee="bd::vehicle::VehicleDynamics::step(")
    return level, frame, bare, bullet, vehicle


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bench = os.path.abspath(sys.argv[1])
    levels = [int(a) for a in sys.argv[2:]] or list(range(15))
    jobs = int(os.environ.get("BD_JOBS", "3"))
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor(jobs) as pool:
        rows = list(pool.map(lambda l: measure(bench, l, work), levels))
    print(f"{'level':>5} {'frame Mi':>10} {'copy Mi':>10} {'bullet+vehicle Mi':>18} {'frame/copy':>11} {'frame/(bullet+vehicle)':>23}")
    worst = 0.0
    for level, frame, bare, bullet, vehicle in rows:
        physics = bullet + vehicle
        r1 = frame / bare if bare else float("inf")
        r2 = frame / physics if physics else float("inf")
        worst = max(worst, r1, r2)
        print(f"{level:>5} {frame / 1e6:>10.1f} {bare / 1e6:>10.1f} {physics / 1e6:>18.1f} {r1:>11.3f} {r2:>23.3f}")
    print(f"worst ratio {worst:.3f} (goal: at most {GOAL} on every level)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
