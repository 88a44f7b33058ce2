#pragma once
// SPDX-License-Identifier: Apache-2.0
// The generated textures and skies by name, made and uploaded the first time a name is asked for.
// An unknown name is reported once and gives the "none" handle (drawn plain white).
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/render/material.h"

namespace bd {

class Renderer;

class TextureLibrary {
 public:
  explicit TextureLibrary(Renderer& renderer) : m_renderer(renderer) {}
  TextureId get(std::string_view name);

 private:
  Renderer& m_renderer;
  std::map<std::string, TextureId, std::less<>> m_made;
  std::set<std::string, std::less<>> m_unknown;
};

class SkyLibrary {
 public:
  explicit SkyLibrary(Renderer& renderer, int faceSize = 256) : m_renderer(renderer), m_faceSize(faceSize) {}
  CubemapId get(std::string_view name);

 private:
  Renderer& m_renderer;
  int m_faceSize;
  std::map<std::string, CubemapId, std::less<>> m_made;
  std::set<std::string, std::less<>> m_unknown;
};

}  // namespace bd
