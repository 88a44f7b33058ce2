#pragma once
// SPDX-License-Identifier: Apache-2.0
// Controls of the settings panel bound to one player setting each (progress/player_settings.h):
//   SettingToggle  a toggle that shows the setting and stores every change of it;
//   SettingSlider  a slider over the setting's range (the HUD scale), stored in steps, with a
//                  label showing the value ("110 %").
// The key is written in the scene; a key that names no setting is a load-time warning and the
// control stays as it is.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

class SettingToggle : public Behaviour {
 public:
  std::string key;
  Ref<Toggle> toggle;  // empty: the toggle on this object
  void onCreate() override;
  void onActivate() override;
  static void describe(TypeBuilder<SettingToggle>& t);

 private:
  Toggle* target() const;
  void changed(bool on);
};

class SettingSlider : public Behaviour {
 public:
  std::string key;
  Ref<Slider> slider;  // empty: the slider on this object
  Ref<Text> valueText;
  std::string suffix = " %";
  int step = 5;        // stored values are whole steps
  void onCreate() override;
  void onActivate() override;
  static void describe(TypeBuilder<SettingSlider>& t);

 private:
  Slider* target() const;
  void changed(float value);
  void show(int value);
};

}  // namespace bd
