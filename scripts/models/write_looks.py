#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes assets/scenes/buses/look_N.json, the visual prefab of bus N, from its model file.

A look is one root object with the origin on the ground under the middle of the bus, facing +Z:
the model's "Body" node, its "BrakeLights" node (hidden until the bus brakes) and one object per
wheel node, standing where the model puts the wheel, so that the driving prefab can turn and
steer each wheel object. Run by scripts/build-models.sh after the models are built.
"""
import json
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODELS = os.path.join(ROOT, "assets", "models")
LOOKS = os.path.join(ROOT, "assets", "scenes", "buses")

# Vehicle number -> model file (without .glb), as the garage and the gameplay scene number them.
BUSES = ["city_bus", "minibus", "double_decker", "school_bus", "airport_shuttle", "electric_bus", "coach",
         "articulated_bus", "vintage_bus"]
WHEEL_ORDER = ["WheelFL", "WheelFR", "WheelRL", "WheelRR", "WheelTL", "WheelTR"]


def glb_nodes(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _ = struct.unpack_from("<4sII", data, 0)
    if magic != b"glTF":
        raise SystemExit(path + ": not a binary glTF file")
    length, kind = struct.unpack_from("<II", data, 12)
    doc = json.loads(data[20:20 + length])
    return doc["nodes"]


def rounded(v):
    return [round(c, 4) + 0.0 for c in v]


def look(n, model):
    nodes = {nd["name"]: nd for nd in glb_nodes(os.path.join(MODELS, model + ".glb"))}
    ref = "../../models/" + model + ".glb#"
    children = [
        {"name": "Body", "behaviours": [{"type": "ModelRenderer", "fields": {"model": ref + "Body"}}]},
        {"name": "Brake Lights", "active": False,
         "behaviours": [{"type": "ModelRenderer", "fields": {"model": ref + "BrakeLights", "castShadows": False}}]},
    ]
    for w in WHEEL_ORDER:
        if w not in nodes:
            continue
        t = nodes[w].get("translation", [0, 0, 0])
        # The file's x runs to the bus's left; the game's to its right.
        children.append({"name": w, "position": rounded([-t[0], t[1], t[2]]),
                         "behaviours": [{"type": "ModelRenderer", "fields": {"model": ref + w}}]})
    return {"name": "Look %d" % n, "children": children}


def main(argv):
    only = set(int(a) for a in argv[1:])
    for n, model in enumerate(BUSES):
        if only and n not in only:
            continue
        if not os.path.exists(os.path.join(MODELS, model + ".glb")):
            print("skipping look %d: %s.glb is not built" % (n, model))
            continue
        out = os.path.join(LOOKS, "look_%d.json" % n)
        with open(out, "w") as f:
            json.dump(look(n, model), f, indent=2)
            f.write("\n")
        print("wrote", out)


if __name__ == "__main__":
    main(sys.argv)
