// SPDX-License-Identifier: Apache-2.0
#include "platform/render/material.h"

namespace bd {

// Stores and looks up named shader properties, sending "_Color" and "_MainTex" to fields of their
// own and other names to the maps. Setters and getters test for the same two names, so a new
// special name has to be added to both sides or its value would not be found again.
MaterialParams& MaterialParams::setColor(const std::string& name, const glm::vec4& v) {
  if (name == "_Color") color = v;
  else colors[name] = v;
  return *this;
}

MaterialParams& MaterialParams::setTexture(const std::string& name, TextureId t) {
  if (name == "_MainTex") texture = t;
  else textures[name] = t;
  return *this;
}

float MaterialParams::getFloat(const std::string& name, float fallback) const {
  const auto it = floats.find(name);
  return it != floats.end() ? it->second : fallback;
}

glm::vec4 MaterialParams::getColor(const std::string& name, const glm::vec4& fallback) const {
  // The field holds a colour from the start, so the fallback is not used for this name.
  if (name == "_Color") return color;
  const auto it = colors.find(name);
  return it != colors.end() ? it->second : fallback;
}

TextureId MaterialParams::getTexture(const std::string& name) const {
  if (name == "_MainTex") return texture;
  const auto it = textures.find(name);
  return it != textures.end() ? it->second : TextureId{};
}

}  // namespace bd
