# SPDX-License-Identifier: Apache-2.0
# Bus 6, the coach: 13 m, tall, a high floor over luggage bays, a tag axle behind the driven one,
# tinted glass; dark blue with a silver sweep.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bus_kit  # noqa: E402

L, W, H = 13.0, 2.55, 3.75
R = 0.52
FRONT, REAR, TAG = 3.9, -2.45, -3.8
PROFILE = [(-6.5, 0.42), (6.5, 0.42), (6.5, 1.3), (6.45, 1.42), (6.2, 3.4), (5.98, 3.66), (5.7, H), (-6.3, H),
           (-6.47, 3.55), (-6.5, 3.25)]

bus = bus_kit.Bus("coach", {"paint": (0.05, 0.1, 0.33), "silver": (0.75, 0.78, 0.84), "sky": (0.3, 0.55, 0.9),
                            "bay": (0.04, 0.08, 0.27), "seat": (0.3, 0.32, 0.42)},
                  L, W, H, 0.42)
bus.shell(PROFILE, "paint", roof_radius=0.35, corner_radius=0.22,
          arches=[(FRONT, R, 0.64), (REAR, R, 0.64), (TAG, R, 0.64)])

for side in (-1, 1):
    bus.side_panel(side, -6.3, 6.2, 1.68, 1.78, "silver")       # the sweep under the windows
    bus.side_panel(side, -6.3, 1.5, 1.56, 1.62, "sky")
    bus.side_panel(side, -6.2, 6.1, 1.82, 3.3, "black", out=bus_kit.EPS * 0.5)
    # Luggage bays between the axles, with their seams and handles.
    for y0, y1 in ((-1.65, -0.05), (0.05, 1.55), (1.65, 3.1)):
        if side > 0 and y0 < 0:
            continue  # the middle door stands there on the right
        bus.side_panel(side, y0, y1, 0.55, 1.45, "bay", out=bus_kit.EPS * 0.7)
        bus.side_box(side, (y0 + y1) / 2.0 - 0.15, (y0 + y1) / 2.0 + 0.15, 1.3, 1.36, 0.03, "chrome")
bus.windows(-1, -5.95, 5.2, 1.9, 3.22, 6, colour="glass_dark", gap=0.14)
bus.windows(1, -5.95, -1.9, 1.9, 3.22, 2, colour="glass_dark", gap=0.14)
bus.windows(1, -0.5, 5.0, 1.9, 3.22, 3, colour="glass_dark", gap=0.14)
bus.door(1, -1.2, 0.95, 0.46, 3.2, leaves=1)
bus.door(1, 5.7, 1.0, 0.46, 3.25, leaves=1)

# Front: the raked windscreen, the lamps in the bumper.
bus.end_panel(1, PROFILE, -1.15, 1.15, 1.45, 3.38, "glass", "Glass")
bus.end_panel(1, PROFILE, -0.95, 0.95, 3.42, 3.6, "sign", "Lamps")
bus.end_panel(1, PROFILE, -0.75, 0.75, 0.75, 1.05, "grille")
for s in (-1, 1):
    x0, x1 = sorted((s * 0.8, s * 1.12))
    bus.end_panel(1, PROFILE, x0, x1, 0.82, 1.02, "lamp", "Lamps")
bus.end_panel(1, PROFILE, -1.2, 1.2, 1.12, 1.2, "silver")
bus.end_box(1, PROFILE, -1.22, 1.22, 0.4, 0.62, 0.1, "trim")
bus.end_panel(1, PROFILE, -0.26, 0.26, 0.44, 0.56, "plate", out=bus_kit.EPS * 9)
bus.mirrors(6.5, 3.3, reach=0.42, drop=0.45)

bus.end_panel(-1, PROFILE, -1.05, 1.05, 2.2, 3.2, "glass_dark", "Glass")
bus.end_panel(-1, PROFILE, -0.9, 0.9, 0.65, 1.75, "grille")
TAILS = [(0.9, 1.12, 1.0, 1.85), (-1.12, -0.9, 1.0, 1.85)]
for (x0, x1, z0, z1) in TAILS:
    bus.end_panel(-1, PROFILE, x0, x1, z0, z1, "tail")
bus.brake_lights(PROFILE, TAILS)
bus.end_box(-1, PROFILE, -1.22, 1.22, 0.4, 0.6, 0.1, "trim")
bus.end_panel(-1, PROFILE, -0.26, 0.26, 0.66, 0.78, "plate")
bus.body.box((0.0, -1.0, H + 0.1), (1.5, 2.6, 0.2), "silver")  # air conditioning

bus.interior(-6.3, 6.3, 1.4, H - 0.12, 1.85, seats=[-5.6, -4.7, -3.8, -2.9, -2.0, -0.1, 0.8, 1.7, 2.6, 3.5, 4.4])
bus.cab_inside(6.3, 1.45, 3.38, H - 0.12, 1.15)
bus.dashboard(6.35, 1.0, height=0.8)

bus.axle("F", FRONT, R)
bus.axle("R", REAR, R, dual=True)
bus.axle("T", TAG, R)
bus.write()
