#pragma once
// SPDX-License-Identifier: Apache-2.0
// Full screen on or off, from the settings panel's toggle. The choice is stored ("FullScreen", 1
// or 0) and asked of the window through the device's resolution request. The window opens in the
// stored mode; a first main menu of a run that finds the window otherwise (no window yet) asks
// for the stored choice. The toggle shows the window's state
// (F11 also switches it) each time it comes into view.
#include "platform/core/registry.h"

namespace bd {

class Toggle;

class FullScreenSetting : public Behaviour {
 public:
  static constexpr const char* kKey = "FullScreen";
  Ref<Toggle> toggle;

  void SetFullScreen(bool on);
  // The window opened in the mode chosen for this run (the stored choice, or the command line's):
  // the first main menu leaves it as it is.
  static void windowOpenedInChosenMode();
  // Forgets that this run has asked for the stored choice (tests).
  static void resetForTests();

  void onCreate() override;
  void onFrame() override;
  static void describe(TypeBuilder<FullScreenSetting>& t);

 private:
  void toggled(bool on) { SetFullScreen(on); }
  bool m_toggleShown = false;
};

}  // namespace bd
