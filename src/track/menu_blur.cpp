// SPDX-License-Identifier: Apache-2.0
// GrabPass: an image drawn as the menu blur. Its material becomes one of its own made from the
// blur shader (so setting the blur's strength and tint touches no other image), and the strength
// and tint are set on it every frame.
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "track/small_behaviours.h"

namespace bd {

void GrabPass::onCreate() {
  Image* image = object().getBehaviour<Image>();
  if (!image || !image->material) return;
  auto blur = std::make_shared<Material>(image->material->name + " (blur)");
  blur->setShader(kShader);
  if (!blur->shader) log::warn(std::string("no shader named ") + kShader + " for the menu blur");
  image->material = std::move(blur);
}

void GrabPass::onFrame() {
  Image* image = object().getBehaviour<Image>();
  if (!image || !image->material) return;
  image->material->setFloat("_Distortion", Distortion);
  image->material->setColor("_Color", color);
}

void GrabPass::describe(TypeBuilder<GrabPass>& t) {
  t.field("Distortion", &GrabPass::Distortion).field("color", &GrabPass::color);
}

}  // namespace bd
