// SPDX-License-Identifier: Apache-2.0
#include "menus/welcome_panel.h"

#include "menus/main_menu.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"

namespace bd {

namespace {
bool paid() { return SettingsStore::instance().getInt(MainMenu::kInitRewardKey) == 1; }
}  // namespace

void WelcomePanel::onCreate() {
  if (paid()) object().setActive(false);
}

void WelcomePanel::Collect() {
  // InitialCash sets the balance rather than adding to it: paying it again would take cash away.
  if (!paid())
    if (MainMenu* menu = MainMenu::Instance()) menu->InitialCash();
  object().setActive(false);
}

void WelcomePanel::describe(TypeBuilder<WelcomePanel>& t) { t.op("Collect", &WelcomePanel::Collect); }

}  // namespace bd
