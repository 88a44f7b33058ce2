#pragma once
// SPDX-License-Identifier: Apache-2.0
// The 1280x720 reference layout fitted into a window of any size, keeping its aspect: the game view
// is scaled uniformly and centred, with black bars on the sides (pillarbox) or top and bottom
// (letterbox). Coordinates are top-left origin, y down, in window pixels or reference units.
#include <glm/vec2.hpp>

namespace bd {

constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

struct Letterbox {
  // The game view inside the window, in window pixels (top-left origin).
  float viewX = 0, viewY = 0, viewWidth = kReferenceWidth, viewHeight = kReferenceHeight;
  // Window pixels per reference unit.
  float scale = 1;
  int windowWidth = static_cast<int>(kReferenceWidth);
  int windowHeight = static_cast<int>(kReferenceHeight);

  glm::vec2 windowToReference(glm::vec2 windowPixel) const;
  glm::vec2 referenceToWindow(glm::vec2 reference) const;
  // True when a window pixel lies on the game view rather than on a bar.
  bool containsWindowPixel(glm::vec2 windowPixel) const;
};

// A window of zero or negative size gives the reference layout at scale 1.
Letterbox computeLetterbox(int windowWidth, int windowHeight, float referenceWidth = kReferenceWidth,
                           float referenceHeight = kReferenceHeight);

}  // namespace bd
