#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Draws Busdrive's application icon: a yellow bus on a road under a blue sky, in a rounded square.

Usage: draw_icon.py OUTPUT_DIR [SIZE...]
Writes OUTPUT_DIR/SIZExSIZE/apps/org.busdrive.game.png for each size (default 48 64 128 256 512),
the layout of the hicolor icon theme. Only Python's standard library is used, so the icons can be
redrawn on any machine; the PNGs it made are kept in the repository beside this script.

Every shape is a signed distance field in icon units (0..1 across, y downwards). A pixel takes the
shape's colour by the part of the pixel the shape covers, so edges are smooth at every size without
drawing large and scaling down.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

APP_ID = "org.busdrive.game"
SIZES = (48, 64, 128, 256, 512)


def rounded_box(cx, cy, hw, hh, r):
    """Distance to a rectangle centred at (cx, cy) with half sizes hw, hh and corner radius r."""
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return d, (cx - hw, cy - hh, cx + hw, cy + hh)


def box(x0, y0, x1, y1, r=0.0):
    return rounded_box((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, r)


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def clip(shape, mask):
    """The part of `shape` inside `mask` (both distance fields)."""
    (ds, bs), (dm, _) = shape, mask
    return (lambda x, y: max(ds(x, y), dm(x, y))), bs


def hex_colour(text, alpha=1.0):
    return (int(text[1:3], 16) / 255, int(text[3:5], 16) / 255, int(text[5:7], 16) / 255, alpha)


def vertical(top, bottom, y0, y1):
    """A colour that runs from `top` at y0 to `bottom` at y1."""
    def paint(_x, y):
        t = min(max((y - y0) / (y1 - y0), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return paint


def layers():
    """The icon from back to front: (shape, colour or colour function)."""
    tile = box(0.03, 0.03, 0.97, 0.97, 0.19)
    sky = vertical(hex_colour("#5BC0F8"), hex_colour("#1F74C4"), 0.03, 0.78)
    out = [(tile, sky)]
    # The road and its dashed centre line, cut to the tile.
    out.append((clip(box(0.0, 0.76, 1.0, 1.0), tile), hex_colour("#3B4148")))
    out.append((clip(box(0.0, 0.76, 1.0, 0.785), tile), hex_colour("#59616B")))
    for x in (0.02, 0.30, 0.58, 0.86):
        out.append((clip(box(x, 0.865, x + 0.16, 0.895, 0.012), tile), hex_colour("#F2F2F2")))
    # A soft shadow under the bus.
    out.append((box(0.13, 0.745, 0.89, 0.79, 0.02), hex_colour("#1A1D21", 0.45)))
    # The body: yellow above a darker skirt, the roof a touch lighter.
    out.append((box(0.11, 0.27, 0.89, 0.735, 0.075), hex_colour("#E39A06")))
    out.append((box(0.11, 0.27, 0.89, 0.645, 0.075), hex_colour("#FFC61F")))
    out.append((box(0.16, 0.255, 0.80, 0.29, 0.017), hex_colour("#FFE07A")))
    # Side windows, the door and the windscreen.
    glass = vertical(hex_colour("#E4F6FF"), hex_colour("#8FD0F2"), 0.34, 0.51)
    for x0, x1 in ((0.165, 0.305), (0.335, 0.475), (0.505, 0.62)):
        out.append((box(x0, 0.34, x1, 0.50, 0.025), glass))
    out.append((box(0.65, 0.34, 0.735, 0.70, 0.02), hex_colour("#2E3A46")))
    out.append((box(0.66, 0.35, 0.725, 0.50, 0.012), glass))
    out.append((box(0.66, 0.525, 0.725, 0.685, 0.012), glass))
    out.append((box(0.765, 0.34, 0.865, 0.535, 0.03), glass))
    # The red stripe along the side, broken by the door.
    out.append((box(0.11, 0.55, 0.635, 0.585), hex_colour("#D8322C")))
    out.append((box(0.75, 0.55, 0.89, 0.585), hex_colour("#D8322C")))
    # Lights.
    out.append((circle(0.862, 0.615, 0.02), hex_colour("#FFF6C8")))
    out.append((box(0.112, 0.60, 0.13, 0.645, 0.006), hex_colour("#C0211B")))
    # Wheels: tyre, rim, hub.
    for cx in (0.27, 0.56):
        out.append((circle(cx, 0.72, 0.092), hex_colour("#1E2226")))
        out.append((circle(cx, 0.72, 0.05), hex_colour("#C9CED4")))
        out.append((circle(cx, 0.72, 0.018), hex_colour("#6B737C")))
    return out


def render(size):
    """RGBA rows of the icon at `size` pixels, premultiplied while compositing."""
    pixel = 1.0 / size
    buf = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for (dist, bounds), paint in layers():
        x0, y0, x1, y1 = bounds
        # Only the pixels near the shape's box can be touched by it.
        px0, py0 = max(int(x0 * size) - 2, 0), max(int(y0 * size) - 2, 0)
        px1, py1 = min(int(x1 * size) + 3, size), min(int(y1 * size) + 3, size)
        for py in range(py0, py1):
            y = (py + 0.5) * pixel
            row = py * size
            for px in range(px0, px1):
                x = (px + 0.5) * pixel
                cover = min(max(0.5 - dist(x, y) / pixel, 0.0), 1.0)
                if cover <= 0.0:
                    continue
                r, g, b, a = paint(x, y) if callable(paint) else paint
                a *= cover
                dst = buf[row + px]
                keep = 1.0 - a
                dst[0] = r * a + dst[0] * keep
                dst[1] = g * a + dst[1] * keep
                dst[2] = b * a + dst[2] * keep
                dst[3] = a + dst[3] * keep
    rows = []
    for py in range(size):
        line = bytearray()
        for r, g, b, a in buf[py * size:(py + 1) * size]:
            if a > 0.0:
                r, g, b = r / a, g / a, b / a
            line += bytes(min(255, int(round(c * 255))) for c in (r, g, b, a))
        rows.append(bytes(line))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    out = Path(argv[1])
    sizes = [int(s) for s in argv[2:]] or SIZES
    for size in sizes:
        target = out / f"{size}x{size}" / "apps" / f"{APP_ID}.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(size, render(size)))
        print(target)


if __name__ == "__main__":
    main(sys.argv)
