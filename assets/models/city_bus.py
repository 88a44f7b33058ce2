# SPDX-License-Identifier: Apache-2.0
# Bus 0, the city bus: 12 m, low floor, three doors on the right, yellow with a black window band.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 12.0, 2.55, 3.05
R = 0.5                    # wheel radius
FRONT, REAR = 3.35, -2.55  # axles
PROFILE = [(-6.0, 0.32), (6.0, 0.32), (6.0, 2.78), (5.86, 3.0), (5.7, H), (-5.8, H), (-5.96, 2.92), (-6.0, 2.7)]

bus = bus_kit.Bus("city_bus", {"paint": (0.98, 0.74, 0.1), "band": (0.04, 0.04, 0.05), "ac": (0.86, 0.86, 0.84)},
                  L, W, H, 0.32)
bus.shell(PROFILE, "paint", roof_radius=0.28, corner_radius=0.22,
          arches=[(FRONT, R, 0.62), (REAR, R, 0.62)])

# Window band, windows and doors. The driver sits on the left; the doors open on the right.
for side in (-1, 1):
    bus.side_panel(side, -5.72, 5.72, 1.02, 2.74, "band", out=bus_kit.EPS * 0.5)
bus.windows(-1, -5.45, 5.3, 1.12, 2.62, 8)
bus.windows(1, 1.05, 4.2, 1.12, 2.62, 3)
bus.windows(1, -3.3, -0.25, 1.12, 2.62, 3)
bus.windows(1, -5.45, -4.95, 1.12, 2.62, 1)
for y, width in ((5.0, 1.2), (0.4, 1.25), (-4.15, 1.2)):
    bus.door(1, y, width, 0.36, 2.66)
bus.side_panel(1, 4.45, 5.55, 2.74, 2.9, "band", out=bus_kit.EPS * 0.5)

# The ends: windscreen, route sign, lamps, bumpers, mirrors; rear window, grille, lights.
bus.city_front(PROFILE)
bus.city_rear(PROFILE)

# Roof: air conditioning and a hatch.
bus.body.box((0.0, 1.2, H + 0.1), (1.7, 2.8, 0.22), "ac")
bus.body.box((0.0, -3.5, H + 0.03), (0.8, 0.8, 0.08), "trim")

# Inside: floor, walls, seats, the driver's place and the poles.
bus.interior(-5.85, 5.85, 0.45, H - 0.12, 1.08, seats=[-5.1, -3.2, -2.3, -0.55, 1.55, 2.45, 3.35])
bus.pillars_inside(-1, [(-5.85, -5.45), (5.3, 5.85)], 1.08, H - 0.12)
bus.dashboard(5.85, 0.45, height=0.8)
bus.cab_inside(6.0, 1.0, 2.62, H - 0.12, 1.1)
for y in (4.2, 1.2, -0.5, -3.4):
    bus.body.cylinder((0.35, y, 1.75), "z", 0.025, 2.6, "pole", segments=6)

# Wheels: single tyres at the front, doubled at the rear.
bus.axle("F", FRONT, R)
bus.axle("R", REAR, R, dual=True)
bus.write()
