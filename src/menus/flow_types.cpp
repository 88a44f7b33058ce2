// SPDX-License-Identifier: Apache-2.0
#include "menus/full_screen_setting.h"
#include "menus/loading_scene.h"
#include "menus/low_memory.h"
#include "menus/main_menu.h"
#include "menus/menus.h"
#include "menus/user_consent.h"
#include "menus/welcome_panel.h"
#include "menus/x2_button.h"
#include "platform/services/calendar/daily_reward_calendar.h"

namespace bd {

// Adds the menu flow's types to the shared Registry, after the daily calendar has registered its
// own. Each key is a plain string spelled like its class, so renaming a class in code leaves the
// key as it was.
void registerFlowTypes() {
  registerDailyCalendarTypes();
  Registry& r = Registry::get();
  r.add<UserConsent>("UserConsent");
  r.add<LoadScene>("LoadScene");
  r.add<MainMenu>("MainMenu");
  r.add<WelcomePanel>("WelcomePanel");
  r.add<FullScreenSetting>("FullScreenSetting");
  r.add<LoadingScene>("LoadingScene");
  r.add<LowMemory>("LowMemory");
  r.add<x2Button>("x2Button");
}

}  // namespace bd
