#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The game's folders and the runtime's libraries depend on each other without a cycle, and the
runtime on no game folder.

A folder depends on another when one of its files includes a header of the other. The runtime's
folders are its libraries: each folder under platform/ with a CMakeLists.txt of its own
(platform/input and platform/input/game are two). Usage: folder_dependencies.py SRC_DIR. Prints
each cycle (with one include that makes each step) or each runtime file that includes a game
header, and exits 1; exits 0 when there are none.
"""
import pathlib
import re
import sys

GAME = ["progress", "level", "track", "menus", "ads", "remote", "app"]
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([a-z_]+)/', re.MULTILINE)
PLATFORM_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"(platform/[a-z_/]+)/[a-z_0-9]+\.h"', re.MULTILINE)


def includes(folder):
    """{other folder: 'file:line' of the first include of it} for every source under folder."""
    found = {}
    for f in sorted(folder.rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        text = f.read_text(encoding="utf-8", errors="replace")
        for m in INCLUDE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            found.setdefault(m.group(1), f"{f}:{line}")
    return found


def platform_graph(src):
    """{library: {library it includes: 'file:line'}} for the runtime's libraries."""
    libraries = sorted((str(c.parent.relative_to(src)) for c in (src / "platform").rglob("CMakeLists.txt")),
                       key=len, reverse=True)

    def library_of(folder):
        return next((l for l in libraries if folder == l or folder.startswith(l + "/")), None)

    graph = {}
    for f in sorted((src / "platform").rglob("*")):
        if f.suffix not in (".h", ".cpp"):
            continue
        mine = library_of(str(f.parent.relative_to(src)))
        text = f.read_text(encoding="utf-8", errors="replace")
        for m in PLATFORM_INCLUDE.finditer(text):
            other = library_of(m.group(1))
            if other and mine and other != mine:
                line = text.count("\n", 0, m.start()) + 1
                graph.setdefault(mine, {}).setdefault(other, f"{f}:{line}")
    return graph


def cycles(graph):
    """Every elementary cycle found by a depth-first walk, each once."""
    seen, out = set(), []

    def walk(node, path):
        for nxt in sorted(graph.get(node, {})):
            if nxt in path:
                cycle = path[path.index(nxt):]
                key = frozenset(cycle)
                if key not in seen:
                    seen.add(key)
                    out.append(cycle + [nxt])
            elif len(path) < len(graph):
                walk(nxt, path + [nxt])

    for start in sorted(graph):
        walk(start, [start])
    return out


def main(src):
    graph = {}
    for name in GAME:
        if (src / name).is_dir():
            graph[name] = {k: v for k, v in includes(src / name).items() if k in GAME and k != name}
    graph.update(platform_graph(src))
    failed = False
    for cycle in cycles(graph):
        failed = True
        print("cycle: " + " -> ".join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            print(f"  {a} -> {b}: {graph[a][b]}")
    for other, where in includes(src / "platform").items():
        if other in GAME:
            failed = True
            print(f"the runtime includes a game header: {where}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1])))
