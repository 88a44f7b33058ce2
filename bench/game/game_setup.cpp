// SPDX-License-Identifier: Apache-2.0
#include "game_setup.h"

#include "app/app.h"
#include "level/main_script.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/physics/components/physics_components.h"
#include "platform/store/settings_store.h"
#include "platform/vehicle/autopilot/autopilot.h"

#include <fstream>
#include <string>

namespace bd::bench {

// The set-up sits in a static's initialiser, so it runs once per process and its result is kept:
// if the start-up scene fails to load, later calls return false too.
bool startLevel(int level, int vehicle) {
  static bool once = [] {
    log::setEcho(false);
    Device::setHeadless(true);
    registerAllTypes();
    linkPlatformToGame();
    Runtime::get().setPhysics(&PhysicsSystem::get());
    setBuildList(assetsDirectory());
    return SceneManager::get().loadNow(*SceneManager::get().entry(0));
  }();
  if (!once) return false;
  SettingsStore& s = SettingsStore::instance();
  // Level 5 gives SimpleMode "true" and CurrentMode 0, level 4 "false" and 1; both are stored
  // before bd::startLevel runs.
  s.setString("SimpleMode", level >= 5 ? "true" : "false");
  s.setInt("CurrentMode", level >= 5 ? 0 : 1);
  s.setString("CurrentDifficulty", "Easy");
  bd::startLevel(level, vehicle);
  Runtime::get().frame();
  MainScript* ms = MainScript::Instance();
  if (!ms) return false;
  ms->StartGame();
  Autopilot::get().engage();
  return true;
}

double residentMB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      in >> kb;
      // The value read is in kB: 204800 gives 200.
      return kb / 1024.0;
    }
    // Drops the rest of the line, so that the next word read is again a line's key.
    std::string rest;
    std::getline(in, rest);
  }
  return 0;
}

}  // namespace bd::bench
