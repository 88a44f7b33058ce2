// SPDX-License-Identifier: Apache-2.0
#include "level/accessibility.h"

#include "level/main_script.h"
#include "platform/core/asset_registry.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "progress/player_settings.h"

#include <cmath>
#include <map>

namespace bd {

// ---- HUD scale ------------------------------------------------------------------------------------

void HudScale::remember(SceneObject& o) {
  // One entry holds an object's rectangle, its text or both, with the values they have before any
  // scaling.
  Original r;
  if (UiRect* rect = o.getBehaviour<UiRect>()) {
    r.rect = rect;
    r.position = rect->anchoredPosition;
    r.size = rect->sizeDelta;
  }
  if (Text* text = o.getBehaviour<Text>()) {
    r.text = text;
    r.fontSize = text->fontSize;
  }
  // An object with neither adds no entry, but its children are still visited.
  if (r.rect || r.text) m_originals.push_back(r);
  for (const auto& c : o.children()) remember(*c);
}

void HudScale::onFirstActive() { Apply(); }

void HudScale::Apply() {
  // Recording happens once, and finishes before anything is scaled. A later call would otherwise
  // record scaled sizes as originals, and a target nested in another would be recorded half
  // changed. Elements added under the targets afterwards are not in the list and keep their own
  // size.
  if (!m_remembered) {
    for (const Ref<SceneObject>& t : targets)
      if (SceneObject* o = t.get()) remember(*o);
    m_remembered = true;
  }
  // The setting is a percentage: 75 gives a factor of 0.75.
  m_factor = static_cast<float>(player_settings::get(player_settings::kHudScale)) / 100.0f;
  // Offsets from the anchors and sizes scale alike: an element keeps to its corner or edge, and
  // a stretched element (anchors apart, no offsets) keeps filling its parent.
  for (const Original& o : m_originals) {
    if (UiRect* rect = o.rect.get()) {
      rect->anchoredPosition = o.position * m_factor;
      rect->sizeDelta = o.size * m_factor;
    }
    // Rounds to the nearest whole size, halves upwards, and never below 1: 14 at 0.75 is 10.5,
    // which becomes 11.
    if (Text* text = o.text.get()) text->fontSize = std::max(1, static_cast<int>(std::lround(o.fontSize * m_factor)));
  }
}

void HudScale::describe(TypeBuilder<HudScale>& t) {
  t.field("targets", &HudScale::targets).property("factor", &HudScale::factor).op("Apply", &HudScale::Apply);
}

// ---- colour-blind-safe colours --------------------------------------------------------------------

namespace {

// Materials are shared by every scene and keep their edits across loads: the scene's own colours
// are remembered the first time the palette changes them, so turning the setting off brings them back.
struct SceneColours {
  Color color;
  Color emission;
  bool hadEmission = false;
};
// Keyed by material name and kept for the whole run, so the record outlives the palette object of
// any one scene.
std::map<std::string, SceneColours>& sceneColours() {
  static std::map<std::string, SceneColours> m;
  return m;
}

}  // namespace

void MaterialColour::describe(TypeBuilder<MaterialColour>& t) {
  t.field("material", &MaterialColour::material).field("color", &MaterialColour::color).field("emission", &MaterialColour::emission);
}

void ImageColour::describe(TypeBuilder<ImageColour>& t) {
  t.field("image", &ImageColour::image).field("color", &ImageColour::color);
}

void ColourPalette::onFirstActive() { Apply(); }

void ColourPalette::Apply() {
  m_safe = player_settings::on(player_settings::kColourBlind);
  for (const MaterialColour& entry : materials) {
    std::shared_ptr<Material> m = Assets<Material>::find(entry.material);
    // Skipped before the map is touched, so a material not found now can still be recorded by a
    // later call.
    if (!m) continue;
    // Inserts only for a new name. When a scene loads again with the material still in its safe
    // colours, the first record stands and those colours are not mistaken for the scene's own.
    auto [it, first] = sceneColours().try_emplace(entry.material);
    if (first) {
      it->second.color = m->color;
      it->second.hadEmission = m->colors().count("_EmissionColor") > 0;
      it->second.emission = m->getColor("_EmissionColor");
    }
    const SceneColours& own = it->second;
    if (m_safe) {
      m->setColor("_Color", entry.color);
      if (entry.emission.a > 0.0f) m->setColor("_EmissionColor", entry.emission);
    } else {
      m->setColor("_Color", own.color);
      if (own.hadEmission) m->setColor("_EmissionColor", own.emission);
    }
  }
  if (!m_safe) return;  // the screens' images are the scene's own at every load
  for (const ImageColour& entry : images)
    if (Image* image = entry.image.get()) image->color = entry.color;
}

void ColourPalette::onFrame() {
  // The bar is coloured every frame from the current health, using the m_safe value that the last
  // Apply read; a changed setting shows here only after Apply runs again.
  Image* bar = healthBar.get();
  MainScript* ms = MainScript::Instance();
  if (!bar || !ms) return;
  // The limit itself counts as healthy: with lowBelow at 30, health 30 is healthy and 29.9 is low.
  const bool isLow = ms->health < lowBelow;
  bar->color = m_safe ? (isLow ? safeLow : safeHealthy) : (isLow ? low : healthy);
}

void ColourPalette::describe(TypeBuilder<ColourPalette>& t) {
  t.field("materials", &ColourPalette::materials)
      .field("images", &ColourPalette::images)
      .field("healthBar", &ColourPalette::healthBar)
      .field("healthy", &ColourPalette::healthy)
      .field("low", &ColourPalette::low)
      .field("safeHealthy", &ColourPalette::safeHealthy)
      .field("safeLow", &ColourPalette::safeLow)
      .field("lowBelow", &ColourPalette::lowBelow)
      .property("safeColours", &ColourPalette::safeColours)
      .op("Apply", &ColourPalette::Apply);
}

}  // namespace bd
