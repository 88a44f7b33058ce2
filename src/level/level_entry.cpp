// SPDX-License-Identifier: Apache-2.0
#include "level/level_entry.h"

#include "level/level_data.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"

#include <string>

namespace bd {
namespace {
constexpr int kLevels = 15;
constexpr int kVehicles = 9;
}  // namespace

void playLevelDirectly(int level, int vehicle) {
  if (level < 0 || level >= kLevels) {
    log::warn("play: no level " + std::to_string(level) + " (levels are 0 to 14)");
    return;
  }
  if (vehicle != -1 && (vehicle < 0 || vehicle >= kVehicles)) {
    log::warn("play: no vehicle " + std::to_string(vehicle) + " (vehicles are 0 to 8)");
    return;
  }
  // A store that never went through the mode selection has no mode: take the level's own, as the
  // mode selection would have written it, so the level gets its time allowance.
  SettingsStore& prefs = SettingsStore::instance();
  if (!prefs.hasKey("SimpleMode")) {
    const bool simple = level >= kFirstSimpleLevel;
    prefs.setString("SimpleMode", simple ? "true" : "false");
    DataStorage::CurrentMode(simple ? 0 : 1);
    log::info(std::string("play: no stored mode, using the ") + (simple ? "simple" : "stairs") + " mode");
  }
  DataStorage::current_level = level;
  if (vehicle != -1) DataStorage::current_vehicle = vehicle;
  SceneManager::get().loadScene("GamePlay");
}

}  // namespace bd
