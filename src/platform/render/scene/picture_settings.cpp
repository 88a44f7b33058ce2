// SPDX-License-Identifier: Apache-2.0
#include "platform/render/scene/picture_settings.h"

#include "platform/render/scene/scene_renderer.h"
#include "platform/store/settings_store.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace bd {

namespace picture_settings {

namespace {

// The stored whole number under `key` within lo..hi, else `fallback`.
int stored(std::string_view key, int lo, int hi, int fallback) {
  SettingsStore& store = SettingsStore::instance();
  // A key that is unset or holds another type falls back too.
  if (store.typeOf(key) != SettingsStore::Type::Int) return fallback;
  const int v = store.getInt(key);
  // An out-of-range value is ignored, not clamped: a stored scale of 30 yields the fallback, not
  // 50.
  return v >= lo && v <= hi ? v : fallback;
}

// What the panel shows without a renderer (a headless run): the full look.
RenderQuality automaticHere() {
  if (SceneRenderer* r = SceneRenderer::active()) return r->renderer().automaticQuality();
  return {true, 1.0f, AntiAliasing::Multisample};
}

}  // namespace

// Starts from a copy of `automatic`, so anything without a stored value keeps the renderer's own
// choice.
RenderQuality read(const RenderQuality& automatic) {
  RenderQuality q = automatic;
  q.high = stored(kQuality, 0, 1, automatic.high ? 1 : 0) != 0;
  const bool aa = stored(kAntiAliasing, 0, 1, automatic.antiAliasing != AntiAliasing::None ? 1 : 0) != 0;
  q.antiAliasing = aa ? AntiAliasing::Multisample : AntiAliasing::None;
  // In whole percent like the stored value, so 0.75 becomes 75; rounding avoids losing a step to
  // float error.
  const int percent = static_cast<int>(std::lround(automatic.scale * 100.0f));
  q.scale = static_cast<float>(stored(kScale, kMinScale, kMaxScale, percent)) / 100.0f;
  return q;
}

// Builds on the automatic quality rather than the one in use, so earlier choices do not linger
// once their key is gone.
void apply(Renderer& renderer) { renderer.setQuality(read(renderer.automaticQuality())); }

}  // namespace picture_settings

namespace ps = picture_settings;

// Each widget reference may be empty, and the panel then works without it. The slider gets its
// range before the panel subscribes, so setting it cannot reach scaleChanged().
void PictureSettingsPanel::onCreate() {
  if (Toggle* t = quality.get()) t->valueChanged.subscribe(this, &PictureSettingsPanel::qualityChanged);
  if (Toggle* t = antiAliasing.get()) t->valueChanged.subscribe(this, &PictureSettingsPanel::antiAliasingChanged);
  if (Slider* s = scale.get()) {
    s->minValue = static_cast<float>(ps::kMinScale);
    s->maxValue = static_cast<float>(ps::kMaxScale);
    s->valueChanged.subscribe(this, &PictureSettingsPanel::scaleChanged);
  }
}

void PictureSettingsPanel::onActivate() { show(); }

// Sets the widgets without notifying; otherwise merely opening the panel would store automatic
// values as the player's choices.
void PictureSettingsPanel::show() {
  const RenderQuality q = ps::read(ps::automaticHere());
  if (Toggle* t = quality.get()) t->setIsOnWithoutNotify(q.high);
  if (Toggle* t = antiAliasing.get()) t->setIsOnWithoutNotify(q.antiAliasing != AntiAliasing::None);
  const int percent = static_cast<int>(std::lround(q.scale * 100.0f));
  if (Slider* s = scale.get()) s->setValueWithoutNotify(static_cast<float>(percent));
  if (Text* t = scaleText.get()) t->text = std::to_string(percent) + " %";
}

void PictureSettingsPanel::qualityChanged(bool on) { SettingsStore::instance().setInt(ps::kQuality, on ? 1 : 0); }

void PictureSettingsPanel::antiAliasingChanged(bool on) {
  SettingsStore::instance().setInt(ps::kAntiAliasing, on ? 1 : 0);
}

void PictureSettingsPanel::scaleChanged(float percent) {
  // Rounding NaN or infinity to an integer has no defined result.
  if (!std::isfinite(percent)) return;
  // Drags and keyboard steps land on whole steps.
  const int v = std::clamp(static_cast<int>(std::lround(percent / ps::kScaleStep)) * ps::kScaleStep, ps::kMinScale,
                           ps::kMaxScale);
  SettingsStore::instance().setInt(ps::kScale, v);
  // Moves the knob onto the stored step and updates the label, without calling back into this
  // method.
  show();
}

void PictureSettingsPanel::describe(TypeBuilder<PictureSettingsPanel>& t) {
  t.field("quality", &PictureSettingsPanel::quality)
      .field("antiAliasing", &PictureSettingsPanel::antiAliasing)
      .field("scale", &PictureSettingsPanel::scale)
      .field("scaleText", &PictureSettingsPanel::scaleText);
}

void registerPictureSettings() { Registry::get().add<PictureSettingsPanel>("PictureSettingsPanel"); }

}  // namespace bd
