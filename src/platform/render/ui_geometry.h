#pragma once
// SPDX-License-Identifier: Apache-2.0
// Geometry of filled UI images (progress bars, countdown circles) in a rectangle's own unit square:
// (0, 0) is the rectangle's top-left corner and (1, 1) its bottom-right corner, y down. The renderer
// maps the triangles onto the rectangle and onto the image's texture coordinates.
#include <glm/vec2.hpp>

#include <vector>

namespace bd {

// A rectangle in reference units (1280x720 layout, top-left origin, y down).
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
};

enum class FillShape { None, Horizontal, Vertical, Radial360 };

// Where the fill starts. Horizontal: 0 = left, 1 = right. Vertical: 0 = bottom, 1 = top.
// Radial360: 0 = bottom, 1 = right, 2 = top, 3 = left.
struct Fill {
  FillShape method = FillShape::None;
  int origin = 0;
  float amount = 1;  // fraction shown, clamped to 0..1
  bool clockwise = true;  // radial fills only; as seen on screen
};

// Triangles (three points each) covering the shown part of the unit square.
std::vector<glm::vec2> buildFillTriangles(const Fill& fill);

// Area of a triangle list (absolute, in the same units as the points).
float trianglesArea(const std::vector<glm::vec2>& triangles);
bool trianglesContain(const std::vector<glm::vec2>& triangles, glm::vec2 point);

}  // namespace bd
