#pragma once
// SPDX-License-Identifier: Apache-2.0
// What a mesh is drawn with: a named shader and its named properties, handed to the renderer with
// every draw. Property names follow the shaders' own names ("_Color", "_MainTex", "_EmissionColor",
// "_Rotation", ...); a property a shader does not know is ignored, and a property a material leaves
// out takes the shader's default. Keywords switch optional parts of a shader ("_EMISSION").
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace bd {

// Handles of uploaded resources; 0 is "none". Cubemaps share the texture handle space, so a
// material's texture property can name either.
struct MeshId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(MeshId, MeshId) = default;
};
struct TextureId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(TextureId, TextureId) = default;
  friend bool operator<(TextureId a, TextureId b) { return a.value < b.value; }
};
using CubemapId = TextureId;

struct MaterialParams {
  std::string shader = "Standard";
  glm::vec4 color{1, 1, 1, 1};  // "_Color"
  TextureId texture;            // "_MainTex"; none draws as plain white
  std::map<std::string, float> floats;
  std::map<std::string, glm::vec4> colors;
  std::map<std::string, TextureId> textures;
  std::set<std::string> keywords;

  MaterialParams& setFloat(const std::string& name, float v) { floats[name] = v; return *this; }
  MaterialParams& setColor(const std::string& name, const glm::vec4& v);
  MaterialParams& setTexture(const std::string& name, TextureId t);
  void enableKeyword(const std::string& k) { keywords.insert(k); }
  void disableKeyword(const std::string& k) { keywords.erase(k); }
  bool hasKeyword(const std::string& k) const { return keywords.count(k) != 0; }
  float getFloat(const std::string& name, float fallback = 0) const;
  glm::vec4 getColor(const std::string& name, const glm::vec4& fallback = glm::vec4(0)) const;
  TextureId getTexture(const std::string& name) const;
  // Drawn in the blended pass, after every opaque mesh, when the colour is not fully opaque.
  bool transparent() const { return getColor("_Color", color).a < 0.999f; }
  // Equal parameters draw alike, so meshes that share them can be drawn in one call.
  friend bool operator==(const MaterialParams&, const MaterialParams&) = default;
};

}  // namespace bd
