// SPDX-License-Identifier: Apache-2.0
#include "level/run_state.h"

#include "level/main_script.h"
#include "level/time_system.h"
#include "progress/data_storage.h"

namespace bd::run_state {

// Derives the level's state on request from the clock, the progress flags and the MainScript
// instance, storing nothing itself.
float levelTime() { return TimeSystem::totalTime() - TimeSystem::remaining(); }

bool running() {
  MainScript* ms = MainScript::Instance();
  if (!ms || DataStorage::level_complete || DataStorage::Level_Fail || DataStorage::IsPause) return false;
  SceneObject* screen = ms->CanvasObj.GamePlayScreen.get();
  // The clock flag alone is not enough: a gameplay screen hidden by itself or by a parent also
  // means no driving.
  return screen && screen->activeInHierarchy() && TimeSystem::running();
}

SceneObject* bus() {
  MainScript* ms = MainScript::Instance();
  return ms ? ms->Player.get() : nullptr;
}

VehicleController* vehicle() {
  SceneObject* b = bus();
  return b ? b->getBehaviour<VehicleController>() : nullptr;
}

}  // namespace bd::run_state
