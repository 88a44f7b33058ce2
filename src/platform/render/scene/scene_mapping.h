#pragma once
// SPDX-License-Identifier: Apache-2.0
// How the render model's values become the renderer's: a mesh renderer's kind and size become a
// mesh built by code, a material becomes the parameters of a draw (shader by name, colour times
// tint, textures, floats, colours, keywords), and a UI item becomes a rect, a text or a blur.
// Pure functions; textures are handed out by a TextureResolver, so the mapping is testable
// without a GL context.
#include <memory>

#include "platform/render/font_cache.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/renderer.h"
#include "platform/render/scene/scene_frame.h"
#include "platform/render/ui_geometry.h"

namespace bd {

// Turns the model's textures (generated art by name, or pixels set by code) into uploaded ones.
class TextureResolver {
 public:
  virtual ~TextureResolver() = default;
  // The "none" handle for a null asset or one that cannot be made.
  virtual TextureId resolve(const std::shared_ptr<TextureAsset>& asset) = 0;
};

// The mesh of a kind at a size (metres), in the object's own space. Box, cylinder and sphere are
// centred on the origin; the wedge and the plane sit on it (the wedge rises to size.y at +z); the
// stairs climb from it towards +z in `steps` steps filling the size. Empty for MeshKind::None or
// a size with a zero or negative side (the plane needs only x and z).
MeshData buildMesh(MeshKind kind, const glm::vec3& size, int steps);

// Draw parameters of a material tinted by `tint`; a null material draws plain white (tinted) with
// the lit look. A shader the model could not find keeps its asked-for name, so the renderer shows
// its visible fallback.
MaterialParams materialParams(const Material* material, const glm::vec4& tint, TextureResolver& textures);
// The sky's parameters: its "_Tex" cubemap, "_Rotation" in degrees and the rest of its material.
MaterialParams skyParams(const Material& sky, TextureResolver& textures);

Fill uiFill(const UiItem& item);
TextAlign uiTextAlign(int alignment);
UiImage uiImage(const UiItem& item, TextureId texture);
ScreenRect uiRect(const UiItem& item);

}  // namespace bd
