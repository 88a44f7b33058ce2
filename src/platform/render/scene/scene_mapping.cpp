// SPDX-License-Identifier: Apache-2.0
#include "platform/render/scene/scene_mapping.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace bd {

namespace {


// Stretches a unit shape (a 1 m cylinder or sphere) to `size`; normals follow the stretch.
MeshData stretched(MeshData m, const glm::vec3& size) {
  for (auto& p : m.positions) p *= size;
  for (auto& n : m.normals) {
    const glm::vec3 s = n / size;
    const float len = glm::length(s);
    n = len > 1e-12f ? s / len : n;
  }
  return m;
}

}  // namespace

MeshData buildMesh(MeshKind kind, const glm::vec3& size, int steps) {
  // A plane has no height; every other shape needs all three sides.
  const bool flat = kind == MeshKind::Plane;
  if (!(size.x > 0 && size.z > 0 && (flat || size.y > 0))) return {};
  switch (kind) {
    case MeshKind::Box: return mesh::box(size);
    case MeshKind::Wedge: return mesh::wedge(size);
    case MeshKind::Cylinder: return stretched(mesh::cylinder(0.5f, 1.0f), size);
    case MeshKind::Sphere: return stretched(mesh::sphere(0.5f), size);
    case MeshKind::Plane: return mesh::plane(size.x, size.z);
    case MeshKind::Stairs: {
      const int n = std::max(steps, 1);
      const float fn = static_cast<float>(n);
      return mesh::stairs(n, size.y / fn, size.z / fn, size.x);
    }
    case MeshKind::None: break;
  }
  return {};
}

MaterialParams materialParams(const Material* material, const glm::vec4& tint, TextureResolver& textures) {
  MaterialParams p;
  p.shader = "Standard";
  p.color = tint;
  if (!material) return p;
  if (material->shader) p.shader = material->shader->name;
  else if (!material->shaderName.empty()) p.shader = material->shaderName;
  p.color = toVec4(material->color) * tint;
  p.texture = textures.resolve(material->mainTexture);
  p.floats = material->floats();
  for (const auto& [name, c] : material->colors())
    if (name != "_Color") p.colors[name] = toVec4(c);
  for (const auto& [name, t] : material->textures())
    if (name != "_MainTex") p.textures[name] = textures.resolve(t);
  p.keywords = material->keywords();
  return p;
}

MaterialParams skyParams(const Material& sky, TextureResolver& textures) {
  MaterialParams p = materialParams(&sky, glm::vec4(1), textures);
  // "_Rotation" is read by the sky look straight from the floats; a sky without one stays put.
  if (!p.floats.count("_Rotation")) p.floats["_Rotation"] = 0.0f;
  return p;
}

Fill uiFill(const UiItem& item) {
  Fill f;
  f.origin = item.fillOrigin;
  f.amount = std::clamp(item.fillAmount == item.fillAmount ? item.fillAmount : 0.0f, 0.0f, 1.0f);
  f.clockwise = item.fillClockwise;
  switch (item.fill) {
    case UiFillKind::None: f.method = FillShape::None; f.amount = 1; break;
    case UiFillKind::Horizontal: f.method = FillShape::Horizontal; break;
    case UiFillKind::Vertical: f.method = FillShape::Vertical; break;
    // The quarter and half sweeps are drawn as a full turn from the same side.
    case UiFillKind::Radial90:
    case UiFillKind::Radial180:
    case UiFillKind::Radial360: f.method = FillShape::Radial360; break;
  }
  return f;
}

TextAlign uiTextAlign(int alignment) {
  return static_cast<TextAlign>(std::clamp(alignment, 0, 8));
}

ScreenRect uiRect(const UiItem& item) { return {item.x, item.y, item.width, item.height}; }

UiImage uiImage(const UiItem& item, TextureId texture) {
  UiImage im;
  im.rect = uiRect(item);
  im.color = item.color;
  im.texture = texture;
  im.fill = uiFill(item);
  im.rotation = item.rotation;
  return im;
}

}  // namespace bd
