# SPDX-License-Identifier: Apache-2.0
# Bus 3, the school bus: 11 m with a bonnet in front, split windows, black bumpers and rub rails,
# school-bus yellow-orange.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 11.0, 2.5, 3.15
R = 0.52
FRONT, REAR = 3.95, -2.35
PROFILE = [(-5.5, 0.45), (5.5, 0.45), (5.5, 1.05), (5.42, 1.32), (5.0, 1.54), (4.25, 1.62), (4.12, 1.78), (4.0, 2.85),
           (3.82, 3.06), (3.6, H), (-5.35, H), (-5.5, 3.0)]

bus = bus_kit.Bus("school_bus", {"paint": (0.98, 0.66, 0.04), "seat": (0.2, 0.33, 0.24), "stop": (0.78, 0.05, 0.05),
                                 "flasher": (0.95, 0.12, 0.06)},
                  L, W, H, 0.45)
# Black rub rails run round the body (over the arches' edges, not across the wheels).
bus.shell(PROFILE, "paint", roof_radius=0.3, corner_radius=0.16, arches=[(FRONT, R, 0.64), (REAR, R, 0.64)],
          bands=[(0.8, 0.87, "black"), (1.18, 1.25, "black")])

for side in (-1, 1):
    bus.side_box(side, -5.35, 4.0, 1.52, 1.59, 0.04, "black")  # the rail under the windows
    bus.side_box(side, -5.35, 3.7, 2.76, 2.83, 0.03, "black")
bus.windows(-1, -5.05, 3.55, 1.7, 2.62, 10, split=2.18, gap=0.1)
bus.windows(1, -5.05, 2.15, 1.7, 2.62, 8, split=2.18, gap=0.1)
bus.door(1, 2.8, 0.85, 0.5, 2.66)
bus.windows(1, 3.35, 3.6, 1.7, 2.62, 1)
# The stop arm folded against the left side, below the driver's window.
bus.side_box(-1, 3.3, 3.75, 1.64, 2.08, 0.05, "stop")

# Front: the bonnet with its grille, the windscreen in two halves, the lamps and flashers.
bus.end_panel(1, PROFILE, -1.08, -0.04, 1.84, 2.8, "glass", "Glass")
bus.end_panel(1, PROFILE, 0.04, 1.08, 1.84, 2.8, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.55, 0.55, 0.62, 1.0, "grille")
bus.end_panel(1, PROFILE, -0.6, 0.6, 1.02, 1.07, "chrome", out=bus_kit.EPS * 1.5)
for s in (-1, 1):
    x0, x1 = sorted((s * 0.68, s * 1.0))
    bus.end_panel(1, PROFILE, x0, x1, 0.7, 0.92, "lamp", "Lamps")
    x0, x1 = sorted((s * 0.8, s * 1.05))
    bus.end_panel(1, PROFILE, x0, x1, 2.88, 3.02, "flasher", out=bus_kit.EPS * 2)
bus.end_panel(1, PROFILE, -0.6, 0.6, 2.88, 3.04, "black", out=bus_kit.EPS * 1.5)  # the sign board
bus.end_box(1, PROFILE, -1.3, 1.3, 0.42, 0.7, 0.18, "black")
bus.end_panel(1, PROFILE, -0.25, 0.25, 0.48, 0.62, "plate", out=bus_kit.EPS * 16)
bus.mirrors(5.2, 1.75, reach=0.2, drop=0.35)

# Rear: the emergency door, lamps, flashers, the black bumper.
bus.end_panel(-1, PROFILE, -0.45, 0.45, 1.75, 2.65, "glass", "Glass")
bus.end_panel(-1, PROFILE, -0.5, 0.5, 0.75, 2.72, "trim", out=bus_kit.EPS * 0.5)
TAILS = [(0.75, 1.02, 1.0, 1.3), (-1.02, -0.75, 1.0, 1.3)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
    bus.end_panel(-1, PROFILE, x0, x1, z1 + 0.05, z1 + 0.2, "indicator")
bus.brake_lights(PROFILE, TAILS)
for s in (-1, 1):
    x0, x1 = sorted((s * 0.8, s * 1.05))
    bus.end_panel(-1, PROFILE, x0, x1, 2.88, 3.02, "flasher", out=bus_kit.EPS * 2)
bus.end_box(-1, PROFILE, -1.3, 1.3, 0.42, 0.7, 0.15, "black")
bus.end_panel(-1, PROFILE, -0.25, 0.25, 0.78, 0.9, "plate")

bus.interior(-5.4, 3.95, 0.98, H - 0.12, 1.62, seats=[-4.7, -3.8, -2.9, -2.0, -1.1, -0.2, 0.7, 1.6])
bus.cab_inside(4.02, 1.84, 2.8, H - 0.12, 1.08)
bus.dashboard(4.1, 0.98, height=0.55)

bus.axle("F", FRONT, R)
bus.axle("R", REAR, R, dual=True)
bus.write()
