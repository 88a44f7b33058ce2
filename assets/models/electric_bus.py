# SPDX-License-Identifier: Apache-2.0
# Bus 5, the electric bus: 12 m, flush glass, batteries in long covers on the roof and a charging
# pantograph; green and white.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 12.0, 2.55, 3.1
R = 0.5
FRONT, REAR = 3.4, -2.5
PROFILE = [(-6.0, 0.3), (6.0, 0.3), (6.0, 2.5), (5.88, 2.92), (5.64, H), (-5.8, H), (-5.96, 2.94), (-6.0, 2.6)]

bus = bus_kit.Bus("electric_bus", {"paint": (0.96, 0.96, 0.95), "green": (0.12, 0.62, 0.25), "green_dark": (0.06, 0.38, 0.15),
                                   "battery": (0.86, 0.88, 0.88), "seat": (0.1, 0.45, 0.3)},
                  L, W, H, 0.3)
bus.shell(PROFILE, "paint", roof_radius=0.28, corner_radius=0.24, arches=[(FRONT, R, 0.62), (REAR, R, 0.62)],
          bands=[(0.0, 0.82, "green"), (0.86, 0.92, "green")])

for side in (-1, 1):
    bus.side_panel(side, -5.75, 5.75, 1.1, 2.78, "glass_dark", out=bus_kit.EPS * 0.5)
bus.windows(-1, -5.5, 5.3, 1.18, 2.72, 8, gap=0.05)
bus.windows(1, 1.05, 4.25, 1.18, 2.72, 3, gap=0.05)
bus.windows(1, -3.25, -0.3, 1.18, 2.72, 3, gap=0.05)
bus.windows(1, -5.5, -4.95, 1.18, 2.72, 1, gap=0.05)
for y, width in ((5.05, 1.2), (0.38, 1.25), (-4.12, 1.2)):
    bus.door(1, y, width, 0.34, 2.72, frame="green_dark")
bus.side_panel(-1, -3.6, -3.3, 0.6, 0.85, "green_dark", out=bus_kit.EPS * 1.5)  # the charging socket

# Front: one great sheet of glass, a lit strip of lamps, the green lower front.
bus.end_panel(1, PROFILE, -1.15, 1.15, 0.95, 2.48, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.9, 0.9, 2.55, 2.8, "sign", "Lamps", steps=2)
bus.end_panel(1, PROFILE, -1.1, 1.1, 0.62, 0.68, "lamp", "Lamps")
for s in (-1, 1):
    x0, x1 = sorted((s * 0.78, s * 1.1))
    bus.end_panel(1, PROFILE, x0, x1, 0.7, 0.82, "lamp", "Lamps")
bus.end_box(1, PROFILE, -1.22, 1.22, 0.28, 0.44, 0.08, "trim")
bus.end_panel(1, PROFILE, -0.26, 0.26, 0.46, 0.58, "plate")
bus.mirrors(6.0, 2.9)

bus.end_panel(-1, PROFILE, -1.0, 1.0, 1.9, 2.62, "glass", "Glass")
TAILS = [(0.6, 1.1, 1.3, 1.42), (-1.1, -0.6, 1.3, 1.42)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
bus.brake_lights(PROFILE, TAILS)
bus.end_panel(-1, PROFILE, -0.26, 0.26, 0.5, 0.62, "plate", out=bus_kit.EPS * 1.5)
bus.end_box(-1, PROFILE, -1.22, 1.22, 0.28, 0.44, 0.08, "trim")

# Roof: three battery covers and the pantograph over the front axle.
for y0, y1 in ((-5.2, -2.0), (-1.7, 1.5), (1.8, 4.6)):
    bus.body.box((0.0, (y0 + y1) / 2.0, H + 0.16), (1.9, y1 - y0, 0.32), "battery", colours={"+z": "battery"})
    bus.body.box((0.0, (y0 + y1) / 2.0, H + 0.33), (1.3, y1 - y0 - 0.3, 0.03), "green")
bus.body.box((0.0, 4.9, H + 0.12), (0.9, 0.5, 0.24), "trim")
bus.body.box((0.0, 5.0, H + 0.42), (0.06, 0.06, 0.6), "black", rot=bus_kit.Matrix.Rotation(0.5, 3, "X"))
bus.body.box((0.0, 5.15, H + 0.7), (1.4, 0.08, 0.05), "black")

bus.interior(-5.85, 5.85, 0.42, H - 0.12, 1.05, seats=[-5.1, -3.2, -2.3, -0.55, 1.55, 2.45, 3.35])
bus.pillars_inside(-1, [(-5.85, -5.5), (5.3, 5.85)], 1.05, H - 0.12)
bus.cab_inside(6.0, 0.95, 2.48, H - 0.12, 1.15)
bus.dashboard(5.85, 0.42, height=0.78)
for y in (4.2, 1.2, -0.5, -3.4):
    bus.body.cylinder((0.35, y, 1.75), "z", 0.025, 2.6, "pole", segments=6)

bus.axle("F", FRONT, R, rim="rim", spokes=5)
bus.axle("R", REAR, R, dual=True, spokes=5)
bus.write()
