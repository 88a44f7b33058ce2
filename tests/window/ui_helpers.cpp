// SPDX-License-Identifier: Apache-2.0
#include "ui_helpers.h"

#include "platform/core/scene.h"
#include "platform/ui/ui.h"

namespace bd::test {

// Finds the object by path, then its RawImage, and moves the texture in; a missing object or
// component changes nothing and returns false.
bool setRawImageTexture(const std::string& path, std::shared_ptr<Texture2D> texture) {
  SceneObject* o = findObject(path);
  RawImage* raw = o ? o->getBehaviour<RawImage>() : nullptr;
  if (!raw) return false;
  raw->texture = std::move(texture);
  return true;
}

}  // namespace bd::test
