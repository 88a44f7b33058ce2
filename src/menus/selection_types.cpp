// SPDX-License-Identifier: Apache-2.0
#include "menus/bus_selection.h"
#include "menus/difficulty_selection.h"
#include "menus/env_selection.h"
#include "menus/free_cash_button.h"
#include "menus/level_selection.h"
#include "menus/menus.h"
#include "menus/mode_selection.h"
#include "menus/strip_pager.h"

namespace bd {

// Adds the behaviours of the selection screens to the registry, each under a string name;
// registerMenuTypes() calls it between the flow and the settings types. A new selection behaviour
// needs its own line here, and renaming a class does not change its registered string.
void registerSelectionTypes() {
  Registry& r = Registry::get();
  r.add<ModeSelection>("ModeSelection");
  r.add<LevelSelection>("LevelSelection");
  r.add<StripPager>("StripPager");
  r.add<specification>("specification");
  r.add<BusSelection>("BusSelection");
  r.add<EnvData>("EnvData");
  r.add<EnvSelection>("EnvSelection");
  r.add<DifficultyController>("DifficultyController");
  r.add<DifficultyBtnStatus>("DifficultyBtnStatus");
  r.add<FreeCachClickButton>("FreeCachClickButton");
}

}  // namespace bd
