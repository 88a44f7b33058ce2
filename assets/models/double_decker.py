# SPDX-License-Identifier: Apache-2.0
# Bus 2, the double-decker: 11 m and 4.35 m tall, two rows of windows and a stair inside; red.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 11.0, 2.55, 4.35
R = 0.5
FRONT, REAR = 3.2, -2.6
PROFILE = [(-5.5, 0.3), (5.5, 0.3), (5.5, 4.05), (5.38, 4.27), (5.2, H), (-5.3, H), (-5.46, 4.2), (-5.5, 3.9)]

bus = bus_kit.Bus("double_decker", {"paint": (0.8, 0.06, 0.05), "skirt": (0.55, 0.04, 0.04), "between": (0.9, 0.9, 0.88)},
                  L, W, H, 0.3)
bus.shell(PROFILE, "paint", roof_radius=0.35, corner_radius=0.25, arches=[(FRONT, R, 0.62), (REAR, R, 0.62)],
          bands=[(0.0, 0.5, "skirt")])

for side in (-1, 1):
    bus.side_panel(side, -5.25, 5.25, 2.34, 2.4, "between")          # a thin line between the decks
# Lower deck: doors on the right at the front and in the middle.
bus.windows(-1, -5.1, 4.6, 1.15, 2.15, 6, frame="black")
bus.windows(1, 1.0, 3.9, 1.15, 2.15, 2, frame="black")
bus.windows(1, -5.1, -0.85, 1.15, 2.15, 3, frame="black")
bus.door(1, 4.55, 1.15, 0.34, 2.25)
bus.door(1, 0.1, 1.25, 0.34, 2.25)
# Upper deck.
bus.windows(-1, -5.15, 5.15, 2.7, 3.85, 6, frame="black")
bus.windows(1, -5.15, 5.15, 2.7, 3.85, 6, frame="black")

# Front: the lower windscreen, the route sign, the wide upper front windows.
bus.end_panel(1, PROFILE, -1.1, 1.1, 1.0, 2.2, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.95, 0.95, 2.28, 2.56, "sign", "Lamps")
bus.end_panel(1, PROFILE, -1.1, 1.1, 2.66, 3.9, "glass", "Glass")
bus.end_panel(1, PROFILE, -1.14, 1.14, 2.62, 3.94, "black", out=bus_kit.EPS * 0.5)
for s in (-1, 1):
    x0, x1 = sorted((s * 0.72, s * 1.07))
    bus.end_panel(1, PROFILE, x0, x1, 0.55, 0.74, "lamp", "Lamps")
bus.end_box(1, PROFILE, -1.22, 1.22, 0.28, 0.48, 0.1, "black")
bus.end_panel(1, PROFILE, -0.26, 0.26, 0.52, 0.64, "plate")
bus.mirrors(5.5, 2.3)

bus.end_panel(-1, PROFILE, -0.95, 0.95, 2.75, 3.75, "glass", "Glass")
bus.end_panel(-1, PROFILE, -0.8, 0.8, 0.55, 1.6, "grille")
TAILS = [(0.86, 1.1, 0.9, 1.5), (-1.1, -0.86, 0.9, 1.5)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
    bus.end_panel(-1, PROFILE, x0, x1, z1 + 0.04, z1 + 0.16, "indicator")
bus.brake_lights(PROFILE, TAILS)
bus.end_box(-1, PROFILE, -1.22, 1.22, 0.28, 0.46, 0.1, "black")
bus.end_panel(-1, PROFILE, -0.26, 0.26, 0.36, 0.48, "plate", out=bus_kit.EPS * 6)

# Inside: two decks, a stair at the back, the front seats upstairs with the view ahead.
bus.interior(-5.35, 5.35, 0.42, 2.33, 1.1, seats=[-4.8, -3.9, -1.6, 1.4, 2.3])
bus.interior(-5.35, 5.35, 2.45, H - 0.12, 2.68, seats=[-4.6, -3.7, -2.8, -1.9, -1.0, -0.1, 0.8, 1.7, 2.6, 3.5, 4.4])
bus.cab_inside(5.5, 2.66, 3.9, H - 0.12, 1.1, floor=2.45)
bus.cab_inside(5.5, 1.0, 2.2, 2.33, 1.1)
bus.dashboard(5.35, 0.42, height=0.75)
bus.body.box((0.0, 5.2, 2.9), (2.3, 0.06, 0.06), "pole")  # the rail at the upper front window
for i in range(8):
    bus.body.box((-0.7, -4.3 + i * 0.22, 0.55 + i * 0.25), (0.9, 0.3, 0.08), "floor")  # the stair

bus.axle("F", FRONT, R)
bus.axle("R", REAR, R, dual=True)
bus.write()
