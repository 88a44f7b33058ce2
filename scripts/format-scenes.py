#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes scene files in the house layout: two-space indents, and any small value that fits on one
line written on one line, so a position reads as [0, 1.5, 20] and a short behaviour as
{"type": "Image", "fields": {"color": [1, 1, 1, 1]}} rather than a dozen lines.

Usage: scripts/format-scenes.py FILE.json...   (files are rewritten in place; --check only reports)
The layout changes whitespace only: the parsed document stays the same, which is checked before
a file is written. Files with comments are left alone."""
import json
import sys

INDENT = "  "
MAX_LINE = 100


def scalar(v):
    return json.dumps(v, ensure_ascii=False)


def nesting(v):
    if isinstance(v, dict):
        return 1 + max((nesting(x) for x in v.values()), default=0)
    if isinstance(v, list):
        return 1 + max((nesting(x) for x in v), default=0)
    return 0


def one_line(v):
    if isinstance(v, dict):
        return "{" + ", ".join(f"{scalar(k)}: {one_line(x)}" for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(one_line(x) for x in v) + "]"
    return scalar(v)


def render(v, depth=0, lead=0):
    pad = INDENT * depth
    inner = INDENT * (depth + 1)
    # Small values (a position, a colour, a short behaviour) stay on one line.
    if isinstance(v, (dict, list)) and nesting(v) <= 3:
        flat = one_line(v)
        if len(pad) + lead + len(flat) <= MAX_LINE:
            return flat
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f"{inner}{scalar(k)}: {render(x, depth + 1, len(scalar(k)) + 2)}" for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        if not v:
            return "[]"
        return "[\n" + ",\n".join(inner + render(x, depth + 1) for x in v) + "\n" + pad + "]"
    return scalar(v)


def main(argv):
    check = "--check" in argv
    files = [a for a in argv if a != "--check"]
    changed = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            doc = json.loads(text)
        except json.JSONDecodeError:
            continue  # comments or a deliberately broken fixture: not ours to touch
        out = render(doc) + "\n"
        assert json.loads(out) == doc, path
        if out != text:
            changed.append(path)
            if not check:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(out)
    for path in changed:
        print(("needs layout: " if check else "laid out: ") + path)
    return 1 if (check and changed) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
