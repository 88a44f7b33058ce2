// SPDX-License-Identifier: Apache-2.0
#include "platform/render/letterbox.h"

#include <algorithm>

namespace bd {

// Fits a reference rectangle into a window by taking the smaller of the two axis ratios and
// centring the result. A 1600x720 window gives min(1.25, 1) = 1, so the view is 1280x720 with
// viewX 160. The Letterbox methods map points with that offset and scale, each mapping undoing the
// other.
Letterbox computeLetterbox(int windowWidth, int windowHeight, float referenceWidth,
                           float referenceHeight) {
  Letterbox box;
  // Returning before any field is written keeps the defaults, whose scale of 1 is fit to divide
  // by.
  if (windowWidth <= 0 || windowHeight <= 0 || referenceWidth <= 0 || referenceHeight <= 0) {
    return box;
  }
  box.windowWidth = windowWidth;
  box.windowHeight = windowHeight;
  box.scale = std::min(static_cast<float>(windowWidth) / referenceWidth,
                       static_cast<float>(windowHeight) / referenceHeight);
  box.viewWidth = referenceWidth * box.scale;
  box.viewHeight = referenceHeight * box.scale;
  box.viewX = (static_cast<float>(windowWidth) - box.viewWidth) * 0.5f;
  box.viewY = (static_cast<float>(windowHeight) - box.viewHeight) * 0.5f;
  return box;
}

glm::vec2 Letterbox::windowToReference(glm::vec2 windowPixel) const {
  return {(windowPixel.x - viewX) / scale, (windowPixel.y - viewY) / scale};
}

glm::vec2 Letterbox::referenceToWindow(glm::vec2 reference) const {
  return {viewX + reference.x * scale, viewY + reference.y * scale};
}

// Half-open: with viewX 160 and viewWidth 1280, x = 160 is inside and x = 1440 is on the bar.
bool Letterbox::containsWindowPixel(glm::vec2 windowPixel) const {
  return windowPixel.x >= viewX && windowPixel.x < viewX + viewWidth && windowPixel.y >= viewY &&
         windowPixel.y < viewY + viewHeight;
}

}  // namespace bd
