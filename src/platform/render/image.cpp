// SPDX-License-Identifier: Apache-2.0
#include "platform/render/image.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>

namespace bd {

// Reads and writes RGBA8 pixels as floats, and converts between directions and cubemap face
// coordinates. at and set share one row-major index and one bounds test, so writes outside the
// picture are dropped. cubeFaceDirection and cubeFaceOf hold matching sign tables, so a change to
// a face has to be made in both.
glm::vec4 Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::vec4(0);
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
}

void Picture::set(int x, int y, const glm::vec4& colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
  // Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 128, and 1.0 gives 255.5,
  // stored as 255.
  const glm::vec4 c = glm::clamp(colour, 0.0f, 1.0f) * 255.0f + 0.5f;
  for (int k = 0; k < 4; ++k) rgba[i + k] = static_cast<std::uint8_t>(c[k]);
}

glm::vec3 cubeFaceDirection(int face, float s, float t) {
  const float sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
  glm::vec3 d;
  switch (face) {
    case 0: d = {1, -tc, -sc}; break;
    case 1: d = {-1, -tc, sc}; break;
    case 2: d = {sc, 1, tc}; break;
    case 3: d = {sc, -1, -tc}; break;
    case 4: d = {sc, -tc, 1}; break;
    default: d = {-sc, -tc, -1}; break;
  }
  return glm::normalize(d);
}

int cubeFaceOf(const glm::vec3& d, float& s, float& t) {
  const glm::vec3 a = glm::abs(d);
  int face;
  float sc, tc, ma;
  // Ties go to x, then y: (1, 1, 0) picks face 0 with s = 0.5 and t = 0.
  if (a.x >= a.y && a.x >= a.z) {
    face = d.x >= 0 ? 0 : 1;
    sc = d.x >= 0 ? -d.z : d.z;
    tc = -d.y;
    ma = a.x;
  } else if (a.y >= a.z) {
    face = d.y >= 0 ? 2 : 3;
    sc = d.x;
    tc = d.y >= 0 ? d.z : -d.z;
    ma = a.y;
  } else {
    face = d.z >= 0 ? 4 : 5;
    sc = d.z >= 0 ? d.x : -d.x;
    tc = -d.y;
    ma = a.z;
  }
  // Only a zero vector gets here with ma at 0; it ends at the centre of face 0.
  if (ma <= 0) ma = 1;
  s = (sc / ma + 1.0f) * 0.5f;
  t = (tc / ma + 1.0f) * 0.5f;
  return face;
}

}  // namespace bd
