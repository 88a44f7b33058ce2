# SPDX-License-Identifier: Apache-2.0
# Bus 1, the minibus: 7 m on a van's body, a short bonnet, a sliding door; white with a blue stripe.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 7.0, 2.05, 2.75
R = 0.36
FRONT, REAR = 2.35, -1.75
PROFILE = [(-3.5, 0.38), (3.5, 0.38), (3.5, 0.86), (3.4, 1.04), (2.8, 1.24), (2.66, 1.3), (2.02, 2.44), (1.82, H),
           (-3.4, H), (-3.5, 2.6)]

bus = bus_kit.Bus("minibus", {"paint": (0.95, 0.95, 0.94), "stripe": (0.08, 0.3, 0.75), "stripe2": (0.35, 0.6, 0.95)},
                  L, W, H, 0.38)
bus.shell(PROFILE, "paint", roof_radius=0.22, corner_radius=0.2, arches=[(FRONT, R, 0.46), (REAR, R, 0.46)])

# The stripe runs the whole length, front to back, under the windows.
for side in (-1, 1):
    bus.side_panel(side, -3.3, 3.3, 1.06, 1.24, "stripe")
    bus.side_panel(side, -3.3, 2.9, 1.29, 1.34, "stripe2")
bus.windows(-1, -3.15, 1.45, 1.45, 2.38, 4, gap=0.1)
bus.windows(-1, 1.6, 2.15, 1.45, 2.2, 1)
bus.windows(1, -3.15, -0.15, 1.45, 2.38, 3, gap=0.1)
bus.windows(1, 1.6, 2.15, 1.45, 2.2, 1)
bus.door(1, 0.72, 1.3, 0.42, 2.42, leaves=1)   # the sliding door
bus.side_panel(1, 0.1, 1.36, 2.46, 2.5, "trim", out=bus_kit.EPS * 1.5)  # its rail

bus.end_panel(1, PROFILE, -0.92, 0.92, 1.33, 2.38, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.62, 0.62, 0.6, 0.84, "grille")
for s in (-1, 1):
    x0, x1 = sorted((s * 0.66, s * 0.95))
    bus.end_panel(1, PROFILE, x0, x1, 0.88, 1.0, "lamp", "Lamps")
bus.end_box(1, PROFILE, -1.05, 1.05, 0.36, 0.58, 0.1, "trim")
bus.end_panel(1, PROFILE, -0.24, 0.24, 0.4, 0.52, "plate", out=bus_kit.EPS * 6)
bus.mirrors(2.55, 2.05, reach=0.12, drop=0.28)

bus.end_panel(-1, PROFILE, -0.85, -0.05, 1.45, 2.4, "glass", "Glass")
bus.end_panel(-1, PROFILE, 0.05, 0.85, 1.45, 2.4, "glass", "Glass")
bus.end_panel(-1, PROFILE, -0.03, 0.03, 0.5, 2.45, "trim")
TAILS = [(0.8, 0.96, 0.75, 1.3), (-0.96, -0.8, 0.75, 1.3)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
bus.brake_lights(PROFILE, TAILS)
bus.end_panel(-1, PROFILE, -0.85, 0.85, 1.05, 1.2, "stripe")
bus.end_box(-1, PROFILE, -1.05, 1.05, 0.36, 0.56, 0.1, "trim")
bus.end_panel(-1, PROFILE, -0.24, 0.24, 0.6, 0.72, "plate")

bus.interior(-3.4, 2.55, 0.62, H - 0.1, 1.42, seats=[-2.9, -2.05, -1.2, -0.35])
bus.cab_inside(2.0, 1.3, 2.4, H - 0.1, 0.92)
bus.dashboard(2.75, 0.62, height=0.6)

bus.axle("F", FRONT, R, width=0.24, spokes=6)
bus.axle("R", REAR, R, width=0.24, spokes=6)
bus.write()
