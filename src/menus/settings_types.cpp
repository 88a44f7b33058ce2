// SPDX-License-Identifier: Apache-2.0
// The registered names, fields and operations of the settings panel's own controls.
#include "menus/key_rebinding.h"
#include "menus/menus.h"
#include "menus/saves_panel.h"
#include "menus/setting_controls.h"

namespace bd {

void registerSettingsTypes() {
  Registry& r = Registry::get();
  r.add<SettingToggle>("SettingToggle");
  r.add<SettingSlider>("SettingSlider");
  r.add<KeyBindingButton>("KeyBindingButton");
  r.add<KeyListText>("KeyListText");
  r.add<KeyBindingsPanel>("KeyBindingsPanel");
  r.add<SavesPanel>("SavesPanel");
}

}  // namespace bd
