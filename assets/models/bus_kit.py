# SPDX-License-Identifier: Apache-2.0
# The parts every bus is built from, for Blender 3.4 run headless:
#   blender -b --factory-startup --python assets/models/city_bus.py
# Each bus script describes one bus with these parts and writes its .glb beside itself.
#
# Coordinates here are metres with x to the bus's right, y forward and z up, the origin on the
# ground under the middle of the bus. Written out, the bus faces +Z of the glTF file with its right
# side at -X (glTF's own convention), which the game reads back as facing +Z with its right at +X.
#
# Colours come from a palette: one small picture of flat colour cells that every part samples
# (a face takes the colour of the cell its texture coordinates point at), so a whole bus needs
# only a few materials and so few draws:
#   Paint  - the body, trim, wheels and interior (a little gloss)
#   Glass  - windows (glossy)
#   Lamps  - head lamps, signs and the other lit parts (they glow)
#   Brake  - the brake lights, a part of their own that the game shows while braking
# Nodes: "Body" (shell, windows, doors, lamps, mirrors, interior), "BrakeLights", and one node per
# wheel ("WheelFL", "WheelFR", "WheelRL", "WheelRR", then "WheelTL"/"WheelTR" for a third axle),
# each wheel with its origin at the wheel's centre so that the game can turn and steer it.
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

CELL = 8     # pixels a side of one palette cell
GRID = 8     # cells a side
EPS = 0.012  # metres that a panel stands off the surface under it


def srgb(r, g, b):
    return (r, g, b)


class Palette:
    """Named flat colours, each in one cell of a GRID x GRID picture."""

    def __init__(self, colours):
        if len(colours) > GRID * GRID:
            raise ValueError("too many colours for one palette")
        self.names = list(colours)
        self.colours = dict(colours)

    def uv(self, name):
        i = self.names.index(name)
        cx, cy = i % GRID, i // GRID
        # Blender's v runs up from the bottom of the picture.
        return ((cx + 0.5) / GRID, 1.0 - (cy + 0.5) / GRID)

    def image(self, name):
        side = CELL * GRID
        img = bpy.data.images.new(name, side, side, alpha=False)
        px = [0.0] * (side * side * 4)
        for i, n in enumerate(self.names):
            r, g, b = self.colours[n]
            cx, cy = i % GRID, i // GRID
            for y in range(cy * CELL, cy * CELL + CELL):
                row = side - 1 - y  # pixel rows run up from the bottom too
                for x in range(cx * CELL, cx * CELL + CELL):
                    k = (row * side + x) * 4
                    px[k:k + 4] = [r, g, b, 1.0]
        img.pixels[:] = px
        img.pack()
        return img


MATERIALS = ("Paint", "Glass", "Lamps", "Brake")


def make_materials(palette, bus_name):
    img = palette.image(bus_name + "_palette")
    mats = {}
    looks = {
        "Paint": dict(rough=0.55, emit=None),
        "Glass": dict(rough=0.08, emit=None),
        "Lamps": dict(rough=0.3, emit=(0.42, 0.40, 0.34)),
        "Brake": dict(rough=0.3, emit=(0.95, 0.08, 0.06)),
    }
    for name in MATERIALS:
        m = bpy.data.materials.new(name)
        m.use_nodes = True
        nt = m.node_tree
        bsdf = nt.nodes["Principled BSDF"]
        tex = nt.nodes.new("ShaderNodeTexImage")
        tex.image = img
        tex.interpolation = "Closest"  # written as a nearest-texel sampler: flat cells stay flat
        nt.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
        bsdf.inputs["Roughness"].default_value = looks[name]["rough"]
        bsdf.inputs["Metallic"].default_value = 0.0
        bsdf.inputs["Specular"].default_value = 0.5
        if looks[name]["emit"]:
            e = looks[name]["emit"]
            bsdf.inputs["Emission"].default_value = (e[0], e[1], e[2], 1.0)
            bsdf.inputs["Emission Strength"].default_value = 1.0
        mats[name] = m
    return mats


class Part:
    """One node's mesh, built from faces that each carry a palette colour and a material."""

    def __init__(self, kit, name, origin=(0.0, 0.0, 0.0)):
        self.kit = kit
        self.name = name
        self.origin = Vector(origin)  # where the node sits; geometry is given in bus coordinates
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.new("UVMap")
        self.flat = []  # faces drawn flat (hard edges)

    # -- faces --------------------------------------------------------------------------------
    def paint(self, faces, colour, mat="Paint"):
        u, v = self.kit.palette.uv(colour)
        mi = MATERIALS.index(mat)
        for f in faces:
            f.material_index = mi
            for loop in f.loops:
                loop[self.uv].uv = (u, v)

    def poly(self, pts, colour, mat="Paint", facing=None):
        """A flat polygon through points in order round it; `facing` (a direction) is the side
        it is seen from, otherwise the points run anticlockwise as seen from its front."""
        vs = [self.bm.verts.new(Vector(p) - self.origin) for p in pts]
        f = self.bm.faces.new(vs)
        f.normal_update()
        if facing is not None and f.normal.dot(Vector(facing)) < 0:
            f.normal_flip()
        self.paint([f], colour, mat)
        return f

    def box(self, centre, size, colour, mat="Paint", rot=None, colours=None):
        """A box of size (x, y, z) at centre; `rot` turns it (a Matrix) about its centre.
        `colours` may name a colour per side: '+x', '-x', '+y', '-y', '+z', '-z'."""
        m = Matrix.Translation(Vector(centre) - self.origin)
        if rot is not None:
            m = m @ rot.to_4x4()
        m = m @ Matrix.Diagonal((size[0], size[1], size[2], 1.0))
        ret = bmesh.ops.create_cube(self.bm, size=1.0, matrix=m)
        faces = list({f for v in ret["verts"] for f in v.link_faces})
        self.paint(faces, colour, mat)
        if colours:
            c = Vector(centre) - self.origin
            for f in faces:
                n = f.normal
                if rot is not None:
                    n = rot.inverted() @ n
                side = max(("+x", n.x), ("-x", -n.x), ("+y", n.y), ("-y", -n.y), ("+z", n.z), ("-z", -n.z),
                           key=lambda s: s[1])[0]
                if side in colours:
                    self.paint([f], colours[side], mat)
        return faces

    def cylinder(self, centre, axis, radius, length, colour, segments=16, mat="Paint", caps=None):
        """A cylinder along axis 'x', 'y' or 'z'; `caps` names the colour of the +axis and -axis ends."""
        rot = {"x": Matrix.Rotation(math.pi / 2, 4, "Y"), "y": Matrix.Rotation(-math.pi / 2, 4, "X"),
               "z": Matrix.Identity(4)}[axis]
        m = Matrix.Translation(Vector(centre) - self.origin) @ rot
        ret = bmesh.ops.create_cone(self.bm, cap_ends=True, cap_tris=False, segments=segments,
                                    radius1=radius, radius2=radius, depth=length, matrix=m)
        faces = list({f for v in ret["verts"] for f in v.link_faces})
        self.paint(faces, colour, mat)
        if caps:
            k = "xyz".index(axis)
            for f in faces:
                if len(f.verts) == segments:
                    self.paint([f], caps[0] if f.normal[k] > 0 else caps[1], mat)
        return faces

    def finish(self, smooth_angle=35.0):
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts, dist=0.0005)
        me = bpy.data.meshes.new(self.name)
        # Turned half round about the vertical: forward becomes -Y, the right side -X, so that
        # the file's +Z is the bus's front.
        turn = Matrix.Rotation(math.pi, 4, "Z")
        self.bm.transform(turn)
        self.bm.to_mesh(me)
        self.bm.free()
        for name in MATERIALS:
            me.materials.append(self.kit.materials[name])
        me.use_auto_smooth = True
        me.auto_smooth_angle = math.radians(smooth_angle)
        for p in me.polygons:
            p.use_smooth = True
        ob = bpy.data.objects.new(self.name, me)
        ob.location = turn @ self.origin
        bpy.context.scene.collection.objects.link(ob)
        return ob


def arch_points(y, zc, r, zb, steps=9):
    """The wheel arch over a wheel centred at (y, zc), cut into a bottom edge at height zb,
    from the rear side of the arch to its front side."""
    lo = math.asin(max(-1.0, min(1.0, (zb - zc) / r)))
    pts = []
    for i in range(steps + 1):
        t = (math.pi - lo) + (lo - (math.pi - lo)) * i / steps
        pts.append((y + r * math.cos(t), zc + r * math.sin(t)))
    return pts


def rounded_rect(hx, hy, r, steps=3):
    """A rectangle of half sides hx, hy with corners rounded by r, anticlockwise from above."""
    pts = []
    for cx, cy, a0 in ((hx - r, hy - r, 0.0), (-hx + r, hy - r, 90.0), (-hx + r, -hy + r, 180.0), (hx - r, -hy + r, 270.0)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90.0 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def prism(points2d, axis, lo, hi, name):
    """A closed prism of an anticlockwise outline, extruded along an axis from lo to hi."""
    bm = bmesh.new()

    def lift(p, w):
        if axis == "x":
            return Vector((w, p[0], p[1]))
        if axis == "y":
            return Vector((p[0], w, p[1]))
        return Vector((p[0], p[1], w))

    a = [bm.verts.new(lift(p, lo)) for p in points2d]
    b = [bm.verts.new(lift(p, hi)) for p in points2d]
    bm.faces.new(a)
    bm.faces.new(b)
    n = len(points2d)
    for i in range(n):
        j = (i + 1) % n
        bm.faces.new((a[i], a[j], b[j], b[i]))
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    me = bpy.data.meshes.new(name)
    bm.to_mesh(me)
    bm.free()
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def intersect(base, others):
    """The part of `base` inside every one of `others` (exact booleans), as a new mesh."""
    for o in others:
        mod = base.modifiers.new("cut", "BOOLEAN")
        mod.operation = "INTERSECT"
        mod.solver = "EXACT"
        mod.object = o
    dg = bpy.context.evaluated_depsgraph_get()
    ev = base.evaluated_get(dg)
    me = bpy.data.meshes.new_from_object(ev)
    for o in [base] + list(others):
        bpy.data.objects.remove(o)
    return me


class Bus:
    """A bus being built: its palette, materials, body and wheels, written out as one .glb."""

    def __init__(self, name, colours, length, width, height, bottom):
        bpy.ops.wm.read_factory_settings(use_empty=True)
        self.name = name
        base = {
            "tyre": (0.07, 0.07, 0.08), "rim": (0.72, 0.73, 0.76), "rim_dark": (0.35, 0.36, 0.4),
            "hub": (0.2, 0.2, 0.22), "arch": (0.06, 0.06, 0.07), "black": (0.05, 0.05, 0.06),
            "trim": (0.16, 0.16, 0.18), "chrome": (0.8, 0.81, 0.84),
            "glass": (0.16, 0.24, 0.32), "glass_dark": (0.09, 0.13, 0.18),
            "lamp": (1.0, 0.98, 0.9), "sign": (1.0, 0.62, 0.08), "tail": (0.45, 0.04, 0.04),
            "indicator": (1.0, 0.5, 0.05), "plate": (0.95, 0.95, 0.92), "brake": (0.9, 0.06, 0.05),
            "floor": (0.3, 0.31, 0.33), "seat": (0.15, 0.3, 0.62), "seat_frame": (0.45, 0.46, 0.5),
            "wall": (0.82, 0.82, 0.8), "ceiling": (0.9, 0.9, 0.88), "dash": (0.12, 0.12, 0.13),
            "pole": (0.95, 0.78, 0.1), "grille": (0.1, 0.1, 0.11),
        }
        base.update(colours)
        self.palette = Palette(base)
        self.materials = make_materials(self.palette, name)
        self.L, self.W, self.H, self.zb = length, width, height, bottom
        self.hw = width / 2.0
        self.body = Part(self, "Body")
        self.brake = Part(self, "BrakeLights")
        self.wheels = []
        self.arches = []

    # -- the shell ------------------------------------------------------------------------------
    def shell(self, profile, colour, roof_radius=0.25, corner_radius=0.2, arches=(), arch_colour="arch",
              corner_steps=3, roof_steps=3, span=None, width=None, bands=()):
        """The body: the side outline `profile` ((y, z) points anticlockwise seen from the right,
        wheel arches cut in where `arches` ((y, wheel centre z, radius)) say), rounded at the roof
        and at the corners seen from above. `span` (rear y, front y) and `width` default to the
        bus's; a bus of two sections has two shells. `bands` ((z from, z to, colour)) paint the
        shell itself all round between two heights, so a two-tone livery or a rub rail follows the
        wheel arches instead of covering them."""
        self.arches += list(arches)
        outline = []
        bottom = [p for p in profile]
        # Cut the arches into the bottom edge between its first two points (rear to front).
        rear, front = bottom[0], bottom[1]
        outline.append(rear)
        for (y, zc, r) in sorted(arches):
            outline.extend(arch_points(y, zc, r, rear[1]))
        outline.extend(bottom[1:])
        y0, y1 = span or (-self.L / 2.0, self.L / 2.0)
        hx = (width or self.W) / 2.0
        side = prism(outline, "x", -hx - 0.5, hx + 0.5, "side")
        plan_pts = [(x, y + (y0 + y1) / 2.0) for (x, y) in rounded_rect(hx, (y1 - y0) / 2.0, corner_radius, corner_steps)]
        plan = prism(plan_pts, "z", -1.0, self.H + 1.0, "plan")
        r = roof_radius
        cross = [(hx, -1.0), (hx, self.H - r)]
        for i in range(1, roof_steps):
            a = math.radians(90.0 * i / roof_steps)
            cross.append((hx - r + r * math.cos(a), self.H - r + r * math.sin(a)))
        cross += [(hx - r, self.H), (-hx + r, self.H)]
        for i in range(1, roof_steps):
            a = math.radians(90.0 + 90.0 * i / roof_steps)
            cross.append((-hx + r + r * math.cos(a), self.H - r + r * math.sin(a)))
        cross += [(-hx, self.H - r), (-hx, -1.0)]
        section = prism(cross, "y", -self.L, self.L, "section")
        me = intersect(side, [plan, section])
        bm = self.body.bm
        tmp = bmesh.new()
        tmp.from_mesh(me)
        for z in sorted({z for (lo, hi, _) in bands for z in (lo, hi)}):
            geom = tmp.verts[:] + tmp.edges[:] + tmp.faces[:]
            bmesh.ops.bisect_plane(tmp, geom=geom, plane_co=(0.0, 0.0, z), plane_no=(0.0, 0.0, 1.0))
        bmesh.ops.recalc_face_normals(tmp, faces=tmp.faces)
        tmp_me = bpy.data.meshes.new("shell_tmp")
        tmp.to_mesh(tmp_me)
        tmp.free()
        before = set(bm.faces)
        bm.from_mesh(tmp_me)
        faces = [f for f in bm.faces if f not in before]
        self.body.paint(faces, colour)
        for f in faces:
            c = f.calc_center_median()
            in_arch = any(abs(c.y - y) < r + 0.02 and c.z < zc + r + 0.02 and abs(f.normal.x) < 0.7
                          for (y, zc, r) in arches)
            if in_arch:
                self.body.paint([f], arch_colour)
                continue
            for (lo, hi, band) in bands:
                if lo <= c.z <= hi and abs(f.normal.z) < 0.6:
                    self.body.paint([f], band)
        return faces

    # -- where surfaces are ----------------------------------------------------------------------
    def front_y(self, z, profile):
        """The front of the outline at height z (the largest y of the outline there)."""
        return self._edge_y(z, profile, max)

    def rear_y(self, z, profile):
        return self._edge_y(z, profile, min)

    def _edge_y(self, z, profile, pick):
        ys = []
        n = len(profile)
        for i in range(n):
            (y0, z0), (y1, z1) = profile[i], profile[(i + 1) % n]
            if (z0 - z) * (z1 - z) <= 0 and z0 != z1:
                ys.append(y0 + (y1 - y0) * (z - z0) / (z1 - z0))
        return pick(ys)

    # -- panels on the sides ---------------------------------------------------------------------
    def side_panel(self, side, y0, y1, z0, z1, colour, mat="Paint", part=None, out=EPS, inset=0.0):
        """A flat panel on the right (+1) or left (-1) side, from y0 to y1 and z0 to z1."""
        part = part or self.body
        x = side * (self.hw + out)
        pts = [(x, y0 + inset, z0 + inset), (x, y1 - inset, z0 + inset), (x, y1 - inset, z1 - inset), (x, y0 + inset, z1 - inset)]
        return part.poly(pts, colour, mat, facing=(side, 0, 0))

    def side_box(self, side, y0, y1, z0, z1, depth, colour, mat="Paint"):
        """A box standing out of a side by `depth` (rub rails, bumpers' ends, battery covers)."""
        x = side * (self.hw + depth / 2.0)
        return self.body.box((x, (y0 + y1) / 2.0, (z0 + z1) / 2.0), (depth, y1 - y0, z1 - z0), colour, mat)

    def windows(self, side, y0, y1, z0, z1, panes, colour="glass", frame=None, gap=0.12, split=None, inside="wall"):
        """A row of `panes` windows from y0 to y1 with pillars `gap` wide between them; `frame`
        paints a band behind the row; `split` (a height) divides each pane into two. The pillars
        are drawn again facing in (colour `inside`), since the shell is seen from outside only."""
        if frame:
            self.side_panel(side, y0 - 0.06, y1 + 0.06, z0 - 0.06, z1 + 0.06, frame, out=EPS * 0.5)
        w = (y1 - y0 - gap * (panes - 1)) / panes
        if inside:
            self.pillars_inside(side, [(y0 + i * (w + gap) - gap, y0 + i * (w + gap)) for i in range(1, panes)],
                                z0, z1, inside)
        for i in range(panes):
            a = y0 + i * (w + gap)
            if split:
                self.side_panel(side, a, a + w, z0, split - 0.03, colour, "Glass")
                self.side_panel(side, a, a + w, split + 0.03, z1, colour, "Glass")
            else:
                self.side_panel(side, a, a + w, z0, z1, colour, "Glass")

    def door(self, side, y, width, z0, z1, frame="trim", leaves=2, colour="glass_dark"):
        """A passenger door: a dark frame with glass leaves and the rubber seam between them."""
        self.side_panel(side, y - width / 2.0, y + width / 2.0, z0, z1, frame, out=EPS * 0.5)
        lw = (width - 0.08 - 0.04 * (leaves - 1)) / leaves
        for i in range(leaves):
            a = y - width / 2.0 + 0.04 + i * (lw + 0.04)
            self.side_panel(side, a, a + lw, z0 + 0.35, z1 - 0.06, colour, "Glass")
            self.side_panel(side, a, a + lw, z0 + 0.04, z0 + 0.32, frame, out=EPS * 1.5)

    # -- panels on the ends ----------------------------------------------------------------------
    def end_panel(self, end, profile, x0, x1, z0, z1, colour, mat="Paint", part=None, out=EPS, steps=1):
        """A panel on the front (+1) or rear (-1) face, following its slope between z0 and z1
        in `steps` pieces."""
        part = part or self.body
        pick = self.front_y if end > 0 else self.rear_y
        zs = [z0 + (z1 - z0) * i / steps for i in range(steps + 1)]
        faces = []
        for i in range(steps):
            za, zc = zs[i], zs[i + 1]
            ya, yc = pick(za, profile), pick(zc, profile)
            dy, dz = yc - ya, zc - za
            ln = math.hypot(dy, dz) or 1.0
            ny, nz = end * dz / ln, -end * dy / ln  # out of the face, in the side plane
            oy, oz = ny * out, nz * out
            quad = [(x0, ya + oy, za + oz), (x1, ya + oy, za + oz), (x1, yc + oy, zc + oz), (x0, yc + oy, zc + oz)]
            faces.append(part.poly(quad, colour, mat, facing=(0, ny, nz)))
        return faces

    def end_box(self, end, profile, x0, x1, z0, z1, depth, colour, mat="Paint"):
        pick = self.front_y if end > 0 else self.rear_y
        y = pick((z0 + z1) / 2.0, profile) + end * depth / 2.0
        return self.body.box(((x0 + x1) / 2.0, y, (z0 + z1) / 2.0), (x1 - x0, depth, z1 - z0), colour, mat)

    # -- the ends of a low-floor city bus ----------------------------------------------------------
    def city_front(self, profile, band="band"):
        """A city bus's front: the windscreen in a dark frame, the lit route sign over it, lamps and
        indicators low in the corners, the bumper, the plate and the mirrors."""
        y = self.front_y(1.0, profile)
        self.end_panel(1, profile, -1.1, 1.1, 1.0, 2.62, "glass", "Glass")
        self.end_panel(1, profile, -1.12, 1.12, 0.94, 2.72, band, out=EPS * 0.5)
        self.end_panel(1, profile, -0.9, 0.9, 2.66, 2.9, "sign", "Lamps", out=EPS * 1.2)
        for s in (-1, 1):
            x0, x1 = sorted((s * 0.7, s * 1.07))
            self.end_panel(1, profile, x0, x1, 0.55, 0.74, "lamp", "Lamps")
            x0, x1 = sorted((s * 0.52, s * 0.66))
            self.end_panel(1, profile, x0, x1, 0.55, 0.74, "indicator")
        self.end_box(1, profile, -1.22, 1.22, 0.3, 0.48, 0.1, "trim")
        self.end_panel(1, profile, -0.26, 0.26, 0.5, 0.62, "plate", out=EPS * 1.2)
        self.mirrors(y, 2.92)

    def city_rear(self, profile):
        """A city bus's back: the rear window, the engine grille, tail lights with indicators over
        them and brake lights on top of them, the plate and the bumper."""
        self.end_panel(-1, profile, -0.95, 0.95, 1.95, 2.6, "glass", "Glass")
        self.end_panel(-1, profile, -0.8, 0.8, 0.52, 1.3, "grille")
        tails = [(0.86, 1.1, 0.9, 1.4), (-1.1, -0.86, 0.9, 1.4)]
        for (x0, x1, z0, z1) in tails:
            self.end_panel(-1, profile, x0, x1, z0, z1, "tail")
            self.end_panel(-1, profile, x0, x1, z1 + 0.04, z1 + 0.16, "indicator")
        self.brake_lights(profile, tails)
        self.end_panel(-1, profile, -0.26, 0.26, 0.36, 0.48, "plate", out=EPS * 1.2)
        self.end_box(-1, profile, -1.22, 1.22, 0.3, 0.46, 0.1, "trim")

    # -- lights ----------------------------------------------------------------------------------
    def brake_lights(self, profile, spots):
        """Brake lights over the tail lights at `spots` ((x0, x1, z0, z1)): bright red, lit."""
        for (x0, x1, z0, z1) in spots:
            self.end_panel(-1, profile, x0, x1, z0, z1, "brake", "Brake", part=self.brake, out=EPS * 2.5)

    # -- mirrors ---------------------------------------------------------------------------------
    def mirrors(self, y, z_top, reach=0.28, drop=0.55, colour="black", arm="black"):
        """A pair of mirrors on arms reaching forward from the front corners (y the front face)."""
        for side in (1, -1):
            x = side * (self.hw + 0.08)
            self.body.box((side * (self.hw + 0.04), y - 0.1, z_top), (0.08, 0.25, 0.05), arm)
            self.body.box((x, y + reach / 2.0, z_top - 0.02), (0.05, reach, 0.05), arm)
            self.body.box((x + side * 0.06, y + reach, z_top - drop / 2.0 - 0.05), (0.12, 0.06, drop), colour,
                          colours={"-y": "glass"})

    # -- wheels ----------------------------------------------------------------------------------
    def wheel(self, name, side, y, radius, width=0.3, dual=False, rim="rim", spokes=8):
        """A wheel named `name` on the right (+1) or left (-1) at length y, standing on the ground:
        tyre, a rim face with alternating sectors (so a turning wheel shows it turns), a hub."""
        w = width * (1.6 if dual else 1.0)
        centre = Vector((side * (self.hw - w / 2.0 - 0.04), y, radius))
        part = Part(self, name, origin=centre)
        part.cylinder(centre, "x", radius, w, "tyre", segments=18, caps=("tyre", "tyre"))
        # The outer face: a rim disc in sectors and a hub, standing just proud of the tyre.
        out = side * (w / 2.0 + 0.006)
        segs = spokes * 2
        rr = radius * 0.62
        cx = centre.x + out
        ring = []
        for i in range(segs):
            a = 2 * math.pi * i / segs
            ring.append(Vector((cx, y + rr * math.cos(a), radius + rr * math.sin(a))))
        hub_r = radius * 0.22
        inner = []
        for i in range(segs):
            a = 2 * math.pi * i / segs
            inner.append(Vector((cx + side * 0.015, y + hub_r * math.cos(a), radius + hub_r * math.sin(a))))
        for i in range(segs):
            j = (i + 1) % segs
            part.poly([ring[i], ring[j], inner[j], inner[i]], rim if i % 2 == 0 else "rim_dark", facing=(side, 0, 0))
        part.poly(list(inner), "hub", facing=(side, 0, 0))
        self.wheels.append(part)
        return part

    def axle(self, prefix, y, radius, width=0.3, dual=False, rim="rim", spokes=8):
        self.wheel("Wheel" + prefix + "L", -1, y, radius, width, dual, rim, spokes)
        self.wheel("Wheel" + prefix + "R", 1, y, radius, width, dual, rim, spokes)

    # -- interior ----------------------------------------------------------------------------------
    def interior(self, y0, y1, floor, ceiling, sill, seats=(), seat_colour="seat", wall="wall"):
        """What a passenger sees inside: floor, the walls below the windows, the ceiling (all facing
        in), and rows of seats at the lengths in `seats`."""
        b = self.body
        hx = self.hw - 0.06
        b.poly([(-hx, y0, floor), (hx, y0, floor), (hx, y1, floor), (-hx, y1, floor)], "floor", facing=(0, 0, 1))
        b.poly([(-hx, y1, ceiling), (hx, y1, ceiling), (hx, y0, ceiling), (-hx, y0, ceiling)], "ceiling", facing=(0, 0, -1))
        b.poly([(hx, y0, floor), (hx, y0, sill), (hx, y1, sill), (hx, y1, floor)], wall, facing=(-1, 0, 0))
        b.poly([(-hx, y1, floor), (-hx, y1, sill), (-hx, y0, sill), (-hx, y0, floor)], wall, facing=(1, 0, 0))
        b.poly([(-hx, y0, floor), (-hx, y0, ceiling), (hx, y0, ceiling), (hx, y0, floor)], wall, facing=(0, 1, 0))
        for y in seats:
            for side in (-1, 1):
                x = side * (hx - 0.45)
                b.box((x, y, floor + 0.45), (0.85, 0.45, 0.1), seat_colour)
                b.box((x, y - 0.22, floor + 0.78), (0.85, 0.08, 0.6), seat_colour)
                b.box((x, y, floor + 0.2), (0.1, 0.1, 0.4), "seat_frame")

    def pillars_inside(self, side, ys, z0, z1, colour="wall"):
        """Window pillars seen from inside (the shell's own faces look outwards only)."""
        hx = self.hw - 0.05
        for (a, c) in ys:
            x = side * hx
            self.body.poly([(x, a, z0), (x, a, z1), (x, c, z1), (x, c, z0)], colour, facing=(-side, 0, 0))

    def cab_inside(self, y_front, z_screen_bottom, z_screen_top, ceiling, screen_half_width, colour="wall", floor=None):
        """The front seen from inside: the panel above the windscreen, the pillars beside it and,
        given the floor's height, the panel below it."""
        hx = self.hw - 0.06
        y = y_front - 0.05
        if floor is not None:
            self.body.poly([(-hx, y, floor), (hx, y, floor), (hx, y, z_screen_bottom), (-hx, y, z_screen_bottom)], colour,
                           facing=(0, -1, 0))
        self.body.poly([(-hx, y, z_screen_top), (hx, y, z_screen_top), (hx, y, ceiling), (-hx, y, ceiling)], colour,
                       facing=(0, -1, 0))
        for s in (-1, 1):
            a, b = sorted((s * screen_half_width, s * hx))
            self.body.poly([(a, y, z_screen_bottom), (b, y, z_screen_bottom), (b, y, z_screen_top), (a, y, z_screen_top)],
                           colour, facing=(0, -1, 0))

    def dashboard(self, y_front, floor, height=0.95, colour="dash"):
        self.body.box((0.0, y_front - 0.35, floor + height / 2.0), (self.W - 0.2, 0.5, height), colour)
        # The steering wheel, leaning back towards the driver.
        self.body.cylinder((-self.hw + 0.7, y_front - 0.72, floor + height + 0.05), "y", 0.19, 0.03, "trim", segments=12)

    # -- writing the file --------------------------------------------------------------------------
    def write(self):
        self.body.finish()
        self.brake.finish(smooth_angle=10.0)
        for w in self.wheels:
            w.finish(smooth_angle=40.0)
        here = os.path.dirname(os.path.abspath(sys.argv[sys.argv.index("--python") + 1]))
        out = os.path.join(here, self.name + ".glb")
        bpy.ops.export_scene.gltf(filepath=out, export_format="GLB", export_apply=True, export_yup=True,
                                  export_texcoords=True, export_normals=True, export_materials="EXPORT",
                                  export_colors=False, export_cameras=False, export_lights=False,
                                  export_extras=False, export_animations=False, export_skins=False,
                                  export_morph=False)
        print("wrote", out)
