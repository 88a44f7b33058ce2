// SPDX-License-Identifier: Apache-2.0
// The UI part of a frame, read from the UI model's draw list (back to front).
#include "platform/core/scene_object.h"
#include "platform/render/scene/scene_frame.h"
#include "platform/ui/ui.h"

namespace bd {

namespace {

// Copies the UI system's draw list into frame.ui, keeping its order, since later items are drawn
// over earlier ones. An entry becomes an image, raw image, text or blur item according to the
// graphic's dynamic type, and an image turns into a blur when its material asks for the shader
// named here. That name has to match the entry in the shader table letter for letter.
constexpr const char* kBlurShader = "UI/MenuBlur";
// Equal to the _Distortion default in the UI/MenuBlur shader entry; change both together.
constexpr float kDefaultDistortion = 1.25f;


UiFillKind fillKind(const Image& image) {
  if (image.type != ImageType::Filled) return UiFillKind::None;
  switch (image.fillMethod) {
    case FillMethod::Horizontal: return UiFillKind::Horizontal;
    case FillMethod::Vertical: return UiFillKind::Vertical;
    case FillMethod::Radial90: return UiFillKind::Radial90;
    case FillMethod::Radial180: return UiFillKind::Radial180;
    case FillMethod::Radial360: return UiFillKind::Radial360;
  }
  return UiFillKind::None;
}

bool drawsAsBlur(const Image& image) {
  const Material* m = image.material.get();
  if (!m) return false;
  // A resolved shader wins over the asked-for name, as in materialParams.
  return (m->shader ? m->shader->name : m->shaderName) == kBlurShader;
}

}  // namespace

void collectUi(SceneFrame& frame) {
  for (const UiSystem::DrawItem& d : UiSystem::get().drawList()) {
    UiItem item;
    item.x = d.box.x;
    item.y = d.box.y;
    item.width = d.box.w;
    item.height = d.box.h;
    // Has to come before the code below, which reads the graphic's colour and transform through
    // this pointer.
    if (!d.graphic) {  // the focus frame: a plain rectangle
      item.kind = UiItem::Kind::Image;
      item.color = toVec4(d.tint);
      frame.ui.push_back(std::move(item));
      continue;
    }
    item.color = toVec4(d.graphic->color) * toVec4(d.tint);
    // The roll turns the graphic counter-clockwise on screen; the renderer counts clockwise.
    item.rotation = -deltaAngle(0.0f, d.graphic->object().transform().localEulerAngles().z);

    if (auto* text = dynamic_cast<Text*>(d.graphic)) {
      // An empty text adds no item at all, so the renderer gets no call for it.
      if (text->text.empty()) continue;
      item.kind = UiItem::Kind::Text;
      item.text = text->text;
      item.fontSize = static_cast<float>(text->fontSize);
      item.alignment = static_cast<int>(text->alignment);
      item.bold = text->bold;
    } else if (auto* image = dynamic_cast<Image*>(d.graphic)) {
      if (drawsAsBlur(*image)) {
        item.kind = UiItem::Kind::Blur;
        item.distortion = image->material->getFloat("_Distortion", kDefaultDistortion);
        // Multiplies on top of the graphic's colour and the tint: alphas of 0.5, 1 and 0.5 give
        // 0.25.
        item.color *= toVec4(image->material->getColor("_Color", Color(1, 1, 1, 1)));
      } else {
        item.kind = UiItem::Kind::Image;
        item.texture = image->sprite;
        item.fill = fillKind(*image);
        item.fillOrigin = image->fillOrigin;
        item.fillClockwise = image->fillClockwise;
        item.fillAmount = image->drawnFill();
      }
    } else if (auto* raw = dynamic_cast<RawImage*>(d.graphic)) {
      item.kind = UiItem::Kind::RawImage;
      item.texture = raw->texture;
    } else {
      continue;  // a bare graphic has nothing to show
    }
    frame.ui.push_back(std::move(item));
  }
}

}  // namespace bd
