# SPDX-License-Identifier: Apache-2.0
# Bus 4, the airport shuttle: 13.5 m long and 3 m wide, a floor a step above the apron, glass all
# round, three wide doors each side; white and grey.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 13.5, 3.0, 2.95
R = 0.42
FRONT, REAR = 3.6, -3.6
PROFILE = [(-6.75, 0.22), (6.75, 0.22), (6.75, 2.6), (6.62, 2.86), (6.42, H), (-6.42, H), (-6.62, 2.86), (-6.75, 2.6)]

bus = bus_kit.Bus("airport_shuttle", {"paint": (0.95, 0.95, 0.95), "grey": (0.48, 0.5, 0.53), "light_grey": (0.7, 0.72, 0.75),
                                      "seat": (0.35, 0.38, 0.45)},
                  L, W, H, 0.22)
bus.shell(PROFILE, "paint", roof_radius=0.3, corner_radius=0.35, arches=[(FRONT, R, 0.52), (REAR, R, 0.52)],
          bands=[(0.0, 0.9, "grey")])

for side in (-1, 1):
    bus.side_panel(side, -6.4, 6.4, 2.76, 2.84, "light_grey", out=bus_kit.EPS * 0.5)
    for y in (-4.9, 0.0, 4.9):
        bus.door(side, y, 1.9, 0.26, 2.7, frame="grey")
    for a, b in ((-6.3, -5.95), (-3.85, -1.05), (1.05, 3.85), (5.95, 6.3)):
        bus.windows(side, a, b, 1.0, 2.68, max(1, round((b - a) / 1.4)), gap=0.08)

# Both ends alike: a tall windscreen, lamps low in the corners.
for end in (1, -1):
    bus.end_panel(end, PROFILE, -1.35, 1.35, 0.98, 2.66, "glass", "Glass")
    bus.end_box(end, PROFILE, -1.45, 1.45, 0.2, 0.36, 0.08, "black")
for s in (-1, 1):
    x0, x1 = sorted((s * 0.95, s * 1.3))
    bus.end_panel(1, PROFILE, x0, x1, 0.5, 0.7, "lamp", "Lamps")
    bus.end_panel(1, PROFILE, -0.9, 0.9, 2.72, 2.86, "sign", "Lamps") if s > 0 else None
TAILS = [(0.95, 1.3, 0.45, 0.75), (-1.3, -0.95, 0.45, 0.75)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
bus.brake_lights(PROFILE, TAILS)
bus.end_panel(-1, PROFILE, -0.26, 0.26, 0.48, 0.6, "plate")
bus.mirrors(6.75, 2.75, reach=0.3, drop=0.5)
bus.body.box((0.0, 0.0, H + 0.08), (1.8, 3.0, 0.18), "light_grey")  # air conditioning

bus.interior(-6.6, 6.6, 0.32, H - 0.12, 0.95, seats=[-6.1, 6.1])
bus.cab_inside(6.75, 0.98, 2.66, H - 0.12, 1.35)
bus.dashboard(6.65, 0.32, height=0.62)
for y in (-3.4, -1.8, -0.6, 0.6, 1.8, 3.4):
    for x in (-0.55, 0.55):
        bus.body.cylinder((x, y, 1.6), "z", 0.025, 2.6, "pole", segments=6)

bus.axle("F", FRONT, R, width=0.28, spokes=6)
bus.axle("R", REAR, R, width=0.28, dual=True, spokes=6)
bus.write()
