# SPDX-License-Identifier: Apache-2.0
# Bus 8, the vintage bus: 8.5 m, a rounded bonnet with a chrome grille and round lamps, a domed
# roof and round corners; cream above, maroon below.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 8.5, 2.3, 2.95
R = 0.48
FRONT, REAR = 3.0, -2.0


def arc(cy, cz, r, a0, a1, steps):
    return [(cy + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


# Round at the nose of the bonnet, round at the top of the windscreen, round at the back.
PROFILE = ([(-4.25, 0.4), (4.25, 0.4)] + arc(3.9, 0.8, 0.35, 0, 90, 4)[1:] + [(3.1, 1.38), (2.92, 1.5), (2.7, 2.5)]
           + arc(2.15, 2.35, 0.6, 15, 90, 3)[1:] + [(-3.5, H)] + arc(-3.5, 2.2, 0.75, 90, 180, 4)[1:])

bus = bus_kit.Bus("vintage_bus", {"paint": (0.93, 0.86, 0.66), "maroon": (0.45, 0.06, 0.09), "seat": (0.45, 0.1, 0.12),
                                  "wood": (0.45, 0.3, 0.16), "wall": (0.85, 0.8, 0.66)},
                  L, W, H, 0.4)
bus.shell(PROFILE, "paint", roof_radius=0.55, corner_radius=0.5, corner_steps=4, roof_steps=4,
          arches=[(FRONT, R, 0.6), (REAR, R, 0.6)], arch_colour="black", bands=[(0.0, 1.28, "maroon")])

for side in (-1, 1):
    bus.side_panel(side, -3.6, 2.6, 1.42, 1.5, "maroon")                # the waist line
    bus.side_panel(side, -3.3, 2.3, 2.6, 2.66, "maroon")                # over the windows
    bus.side_box(side, -3.7, 3.7, 1.3, 1.34, 0.03, "chrome")
bus.windows(-1, -3.35, 2.35, 1.6, 2.48, 6, gap=0.16, inside="wood")
bus.windows(1, -3.35, 1.1, 1.6, 2.48, 5, gap=0.16, inside="wood")
bus.door(1, 1.78, 0.78, 0.44, 2.5, leaves=2, frame="maroon")

# Front: the maroon bonnet with a tall chrome grille, round lamps on the wings, the windscreen.
bus.end_panel(1, PROFILE, -0.42, 0.42, 0.52, 1.05, "chrome", out=bus_kit.EPS, steps=3)
for i in range(7):
    x = -0.36 + i * 0.12
    bus.end_panel(1, PROFILE, x, x + 0.05, 0.56, 1.0, "grille", out=bus_kit.EPS * 1.6, steps=3)
for s in (-1, 1):
    bus.body.cylinder((s * 0.82, 4.2, 1.0), "y", 0.15, 0.12, "chrome", segments=12, caps=("lamp", "chrome"))
    bus.body.cylinder((s * 0.82, 4.27, 1.0), "y", 0.12, 0.02, "lamp", segments=12, mat="Lamps")
bus.end_panel(1, PROFILE, -0.98, -0.04, 1.58, 2.42, "glass", "Glass")
bus.end_panel(1, PROFILE, 0.04, 0.98, 1.58, 2.42, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.7, 0.7, 2.55, 2.72, "sign", "Lamps")
bus.end_box(1, PROFILE, -1.15, 1.15, 0.38, 0.5, 0.12, "chrome")
bus.end_panel(1, PROFILE, -0.24, 0.24, 0.52, 0.64, "plate", out=bus_kit.EPS * 2)
bus.mirrors(2.9, 2.2, reach=0.2, drop=0.22, colour="chrome", arm="chrome")

bus.end_panel(-1, PROFILE, -0.7, 0.7, 1.7, 2.35, "glass", "Glass")
TAILS = [(0.72, 0.92, 0.85, 1.05), (-0.92, -0.72, 0.85, 1.05)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail", out=bus_kit.EPS * 1.5)
bus.brake_lights(PROFILE, TAILS)
bus.end_box(-1, PROFILE, -1.15, 1.15, 0.38, 0.5, 0.1, "chrome")
bus.end_panel(-1, PROFILE, -0.24, 0.24, 0.56, 0.68, "plate", out=bus_kit.EPS * 1.5)
# A luggage rack on the roof.
for x in (-0.7, 0.7):
    bus.body.box((x, -1.0, H + 0.06), (0.04, 3.6, 0.04), "chrome")
for y in (-2.6, -1.4, -0.2, 0.6):
    bus.body.box((0.0, y, H + 0.06), (1.44, 0.04, 0.04), "chrome")

bus.interior(-4.0, 2.85, 0.6, H - 0.2, 1.55, seats=[-3.4, -2.6, -1.8, -1.0, -0.2, 0.6], wall="wood")
bus.cab_inside(2.8, 1.58, 2.42, H - 0.2, 0.98, colour="wood")
bus.dashboard(2.95, 0.6, height=0.75, colour="wood")

bus.axle("F", FRONT, R, width=0.26, rim="maroon", spokes=8)
bus.axle("R", REAR, R, width=0.26, rim="maroon", dual=True, spokes=8)
bus.write()
