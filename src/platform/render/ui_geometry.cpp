// SPDX-License-Identifier: Apache-2.0
#include "platform/render/ui_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace bd {
namespace {

// Turns a fill setting into a triangle list over the unit square, three points per triangle with
// none shared. Straight fills become one quad of two triangles; a partial radial fill becomes a
// fan around the centre, cut at the square's corners. The area and containment functions work on
// such a list whichever way its triangles wind.
constexpr float kPi = 3.14159265358979f;

void addQuad(std::vector<glm::vec2>& out, glm::vec2 min, glm::vec2 max) {
  // An empty fill, such as amount 0, adds nothing rather than two flat triangles.
  if (max.x - min.x <= 0 || max.y - min.y <= 0) return;
  out.insert(out.end(), {min, {max.x, min.y}, max, min, max, {min.x, max.y}});
}

// Point where a ray from the centre at `angle` leaves the unit square. Angles are measured on
// screen: 0 points right, growing clockwise (y grows downwards).
glm::vec2 squareEdgePoint(float angle) {
  const glm::vec2 dir(std::cos(angle), std::sin(angle));
  // Stretches the direction until its longer axis reaches half a side: at 45 degrees both parts
  // are 0.707, so reach is 0.707 and the point is the corner (1, 1).
  const float reach = 0.5f / std::max(std::abs(dir.x), std::abs(dir.y));
  return glm::vec2(0.5f) + dir * reach;
}

void addRadial(std::vector<glm::vec2>& out, int origin, float amount, bool clockwise) {
  // Start directions on screen: bottom, right, top, left.
  static constexpr float kStart[4] = {kPi * 0.5f, 0.0f, -kPi * 0.5f, kPi};
  // The double modulo brings a negative origin into 0..3: -1 becomes 3, left.
  const float start = kStart[((origin % 4) + 4) % 4];
  const float sweep = amount * 2.0f * kPi * (clockwise ? 1.0f : -1.0f);
  const glm::vec2 centre(0.5f);
  // Break the sweep at every square corner (odd multiples of 45 degrees) so the fan follows the
  // square's outline exactly.
  std::vector<float> angles{start};
  const float step = kPi * 0.5f;
  const float lo = std::min(start, start + sweep);
  const float hi = std::max(start, start + sweep);
  // Starts at the first corner angle at or above lo. Clockwise from the top, lo is -90 degrees:
  // ceil(-135 / 90) = -1, and -90 + 45 = -45, the top right corner.
  for (float a = std::ceil((lo - kPi * 0.25f) / step) * step + kPi * 0.25f; a < hi; a += step) {
    if (a > lo) angles.push_back(a);
  }
  angles.push_back(start + sweep);
  // Corners were collected in rising order, but this sweep runs downwards; the two ends keep their
  // places.
  if (!clockwise) std::sort(angles.begin() + 1, angles.end() - 1, std::greater<float>());
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    out.insert(out.end(), {centre, squareEdgePoint(angles[i]), squareEdgePoint(angles[i + 1])});
  }
}

}  // namespace

std::vector<glm::vec2> buildFillTriangles(const Fill& fill) {
  std::vector<glm::vec2> out;
  // clamp would let NaN through, so a non-finite amount counts as empty, infinity included.
  const float amount = std::isfinite(fill.amount) ? std::clamp(fill.amount, 0.0f, 1.0f) : 0.0f;
  switch (fill.method) {
    case FillShape::None:
      addQuad(out, {0, 0}, {1, 1});
      break;
    case FillShape::Horizontal:
      if (fill.origin == 1) addQuad(out, {1 - amount, 0}, {1, 1});
      else addQuad(out, {0, 0}, {amount, 1});
      break;
    case FillShape::Vertical:
      if (fill.origin == 1) addQuad(out, {0, 0}, {1, amount});
      else addQuad(out, {0, 1 - amount}, {1, 1});
      break;
    case FillShape::Radial360:
      if (amount >= 1.0f) addQuad(out, {0, 0}, {1, 1});
      else if (amount > 0.0f) addRadial(out, fill.origin, amount, fill.clockwise);
      break;
  }
  return out;
}

float trianglesArea(const std::vector<glm::vec2>& t) {
  float area = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const glm::vec2 a = t[i + 1] - t[i], b = t[i + 2] - t[i];
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

bool trianglesContain(const std::vector<glm::vec2>& t, glm::vec2 p) {
  auto side = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const float d1 = side(t[i], t[i + 1], p), d2 = side(t[i + 1], t[i + 2], p),
                d3 = side(t[i + 2], t[i], p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    // Inside means no two sides disagree in sign; a point on an edge gives a zero and counts as
    // inside.
    if (!(neg && pos)) return true;
  }
  return false;
}

}  // namespace bd
