// SPDX-License-Identifier: Apache-2.0
#include "remote/picture_fit.h"

#include "platform/ui/ui.h"

#include <algorithm>

namespace bd {

// Scales the picture by one factor, the smaller of the two room-to-picture ratios, which keeps its
// shape. A 200 × 100 picture in a 112 × 112 box with margin 6 has 100 × 100 of room: scale 0.5,
// size 100 × 50.
void fitPictureToParent(SceneObject& widget, int width, int height, float margin) {
  UiRect* rect = widget.getBehaviour<UiRect>();
  SceneObject* parent = widget.parent();
  if (!rect || !parent || width <= 0 || height <= 0) return;
  const UiBox box = uiBoxOf(*parent);
  const float roomW = std::max(box.w - 2.0f * margin, 0.0f), roomH = std::max(box.h - 2.0f * margin, 0.0f);
  const float scale = std::min(roomW / static_cast<float>(width), roomH / static_cast<float>(height));
  rect->anchorMin = rect->anchorMax = rect->pivot = Vec2{0.5f, 0.5f};
  rect->anchoredPosition = Vec2{0.0f, 0.0f};
  rect->sizeDelta = Vec2{static_cast<float>(width) * scale, static_cast<float>(height) * scale};
}

}  // namespace bd
