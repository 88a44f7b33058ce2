#pragma once
// SPDX-License-Identifier: Apache-2.0
// The named looks a material can ask for, as GLSL sources with their properties and defaults.
// Material properties map onto shader uniforms of the same name; a keyword K switches the uniform
// int "KW" + K (so "_EMISSION" sets KW_EMISSION).
#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace bd {

enum class PropertyKind { Float, Color, Texture, Cubemap };

struct ShaderProperty {
  std::string name;
  PropertyKind kind = PropertyKind::Float;
  glm::vec4 fallback{0};  // float in x; textures: white when x > 0.5, else black
};

struct ShaderSource {
  std::string name;
  std::string vertex;
  std::string fragment;
  std::vector<ShaderProperty> properties;
  std::vector<std::string> keywords;
  bool sky = false;  // drawn by drawSky as a full-screen backdrop
};

// "Standard", "Unlit", "Track/Galaxy", "Track/City", "Skybox/Cubemap", "UI/MenuBlur".
const std::vector<ShaderSource>& namedShaders();
// Drawn instead of a shader name that is not found: plain magenta.
const ShaderSource& fallbackShader();

// Internal passes.
const char* shadowVertexSource();
const char* shadowFragmentSource();
const char* uiVertexSource();
const char* uiFragmentSource();
const char* filterVertexSource();
const char* filterFragmentSource();

}  // namespace bd
