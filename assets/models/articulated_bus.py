# SPDX-License-Identifier: Apache-2.0
# Bus 7, the articulated bus: 18 m in two sections joined by a bellows, three axles, four doors;
# orange.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 18.0, 2.55, 3.05
R = 0.5
FRONT, MIDDLE, REAR = 6.35, 0.45, -6.25
JOINT_FRONT, JOINT_REAR = -0.5, -1.4  # the bellows between the sections
FRONT_PROFILE = [(JOINT_FRONT, 0.32), (9.0, 0.32), (9.0, 2.78), (8.86, 3.0), (8.7, H), (JOINT_FRONT, H)]
REAR_PROFILE = [(-9.0, 0.32), (JOINT_REAR, 0.32), (JOINT_REAR, H), (-8.8, H), (-8.96, 2.92), (-9.0, 2.7)]

bus = bus_kit.Bus("articulated_bus", {"paint": (0.96, 0.42, 0.06), "band": (0.05, 0.05, 0.06), "bellows": (0.12, 0.12, 0.13)},
                  L, W, H, 0.32)
bus.shell(FRONT_PROFILE, "paint", roof_radius=0.28, corner_radius=0.22, span=(JOINT_FRONT, 9.0),
          arches=[(FRONT, R, 0.62), (MIDDLE, R, 0.62)])
bus.shell(REAR_PROFILE, "paint", roof_radius=0.28, corner_radius=0.22, span=(-9.0, JOINT_REAR),
          arches=[(REAR, R, 0.62)])
# The bellows: folds a little inside the sections' outline.
for i in range(6):
    y = JOINT_REAR + 0.05 + i * 0.16
    bus.body.box((0.0, y + 0.05, 1.72), (W - 0.14, 0.1, 2.72), "bellows")
    bus.body.box((0.0, y + 0.13, 1.72), (W - 0.24, 0.06, 2.6), "black")

for side in (-1, 1):
    bus.side_panel(side, JOINT_FRONT + 0.2, 8.72, 1.02, 2.74, "band", out=bus_kit.EPS * 0.5)
    bus.side_panel(side, -8.72, JOINT_REAR - 0.2, 1.02, 2.74, "band", out=bus_kit.EPS * 0.5)
bus.windows(-1, JOINT_FRONT + 0.35, 8.3, 1.12, 2.62, 6)
bus.windows(-1, -8.45, JOINT_REAR - 0.35, 1.12, 2.62, 5)
bus.windows(1, 4.15, 7.2, 1.12, 2.62, 2)
bus.windows(1, -0.15, 2.65, 1.12, 2.62, 2)
bus.windows(1, -6.95, -3.05, 1.12, 2.62, 3)
for y in (7.95, 3.4, -2.3, -7.7):
    bus.door(1, y, 1.2, 0.36, 2.66)

bus.city_front(FRONT_PROFILE)
bus.city_rear(REAR_PROFILE)
bus.body.box((0.0, 4.0, H + 0.1), (1.7, 2.8, 0.22), "wall")
bus.body.box((0.0, -4.5, H + 0.1), (1.7, 2.2, 0.22), "wall")

bus.interior(JOINT_REAR - 0.1, 8.85, 0.45, H - 0.12, 1.08, seats=[2.0, 2.9, 3.8, 4.7, 5.6, -2.6, -3.5])
bus.interior(-8.85, JOINT_REAR - 0.1, 0.45, H - 0.12, 1.08, seats=[-8.1, -7.2, -5.2, -4.3])
bus.cab_inside(9.0, 1.0, 2.62, H - 0.12, 1.1)
bus.dashboard(8.85, 0.45, height=0.8)

bus.axle("F", FRONT, R)
bus.axle("R", MIDDLE, R, dual=True)
bus.axle("T", REAR, R, dual=True)
bus.write()
