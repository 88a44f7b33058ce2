// SPDX-License-Identifier: Apache-2.0
#include "menus/setting_controls.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "progress/player_settings.h"

#include <cmath>

namespace bd {

namespace {

// Looks up the setting and logs the object's path when the key names none. Both onCreate methods
// use it, while the later steps call find() directly, so a wrong key does not repeat the warning
// at every activation.
const PlayerSetting* settingOf(const std::string& key, const Behaviour& owner) {
  const PlayerSetting* s = player_settings::find(key);
  if (!s) log::warn(owner.object().path() + ": no setting named \"" + key + "\"");
  return s;
}

}  // namespace

// ---- toggle ---------------------------------------------------------------------------------------

Toggle* SettingToggle::target() const { return toggle ? toggle.get() : object().getBehaviour<Toggle>(); }

void SettingToggle::onCreate() {
  // Leaving before the subscription means that a toggle with an unknown key never stores anything.
  if (!settingOf(key, *this)) return;
  if (Toggle* t = target()) t->valueChanged.subscribe(this, &SettingToggle::changed);
}

// Reads the setting again at each activation, so a value changed elsewhere shows. Setting the
// toggle without notifying keeps this from coming back through changed() as if the player had
// pressed it.
void SettingToggle::onActivate() {
  if (Toggle* t = target(); t && player_settings::find(key)) t->setIsOnWithoutNotify(player_settings::on(key));
}

void SettingToggle::changed(bool on) { player_settings::set(key, on ? 1 : 0); }

void SettingToggle::describe(TypeBuilder<SettingToggle>& t) {
  t.field("key", &SettingToggle::key).field("toggle", &SettingToggle::toggle);
}

// ---- slider ---------------------------------------------------------------------------------------

Slider* SettingSlider::target() const { return slider ? slider.get() : object().getBehaviour<Slider>(); }

void SettingSlider::onCreate() {
  const PlayerSetting* s = settingOf(key, *this);
  Slider* sl = target();
  if (!s || !sl) return;
  // The limits come from the setting and replace those the slider had, so the slider spans the
  // same range as the stored value.
  sl->minValue = static_cast<float>(s->min);
  sl->maxValue = static_cast<float>(s->max);
  sl->valueChanged.subscribe(this, &SettingSlider::changed);
}

void SettingSlider::onActivate() {
  Slider* sl = target();
  if (!sl || !player_settings::find(key)) return;
  const int v = player_settings::get(key);
  sl->setValueWithoutNotify(static_cast<float>(v));
  show(v);
}

void SettingSlider::changed(float value) {
  const PlayerSetting* s = player_settings::find(key);
  // std::lround has no defined result for NaN or infinity, so such values are dropped first.
  if (!s || !std::isfinite(value)) return;
  // Keyboard steps and drags land on whole steps from the bottom of the range.
  const int unit = step > 0 ? step : 1;
  // With a minimum of 50 and a step of 5, a value of 73 is 4.6 steps up, rounds to 5 and gives 75.
  const int v = s->min + static_cast<int>(std::lround((value - static_cast<float>(s->min)) / static_cast<float>(unit))) * unit;
  player_settings::set(key, v);
  // The value is read back so that slider and label show what the store holds, not what was asked
  // for. The slider is moved without notifying, or this method would be entered again.
  const int stored = player_settings::get(key);
  if (Slider* sl = target()) sl->setValueWithoutNotify(static_cast<float>(stored));
  show(stored);
}

void SettingSlider::show(int value) {
  if (Text* t = valueText.get()) t->text = std::to_string(value) + suffix;
}

void SettingSlider::describe(TypeBuilder<SettingSlider>& t) {
  t.field("key", &SettingSlider::key)
      .field("slider", &SettingSlider::slider)
      .field("valueText", &SettingSlider::valueText)
      .field("suffix", &SettingSlider::suffix)
      .field("step", &SettingSlider::step);
}

}  // namespace bd
