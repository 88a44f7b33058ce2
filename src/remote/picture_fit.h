#pragma once
// SPDX-License-Identifier: Apache-2.0
// Downloaded pictures come in any shape; the promotion panel and button show each one whole and
// undistorted, as large as fits the box of the widget's parent and centred in it.
#include "platform/core/scene_object.h"

namespace bd {

// Sizes and centres `widget`'s rectangle for a picture of `width` × `height` pixels inside its
// parent's box less `margin` reference pixels on every side. A picture without a size leaves
// the widget as it is.
void fitPictureToParent(SceneObject& widget, int width, int height, float margin = 0.0f);

}  // namespace bd
