#pragma once
// SPDX-License-Identifier: Apache-2.0
// Plain RGBA8 pictures in memory: generated textures and skies, text, screenshots. Rows run from
// the top of the picture down; four bytes a pixel.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace bd {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Picture() = default;
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  // Colour at (x, y) as 0..1 floats; outside the picture reads transparent black.
  glm::vec4 at(int x, int y) const;
  void set(int x, int y, const glm::vec4& colour);
};

// Faces in the order the GPU expects: +x, -x, +y, -y, +z, -z.
struct CubemapPicture {
  int size = 0;
  std::array<Picture, 6> faces;
};

// The world direction a cubemap face pixel shows, for (s, t) in 0..1 across the face as stored
// (s along a row, t down the rows), following the GPU's cubemap lookup rules.
glm::vec3 cubeFaceDirection(int face, float s, float t);
// The inverse: which face and (s, t) a direction looks up.
int cubeFaceOf(const glm::vec3& direction, float& s, float& t);

}  // namespace bd
