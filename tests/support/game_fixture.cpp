// SPDX-License-Identifier: Apache-2.0
#include "game_fixture.h"

#include "app/app.h"
#include "platform/engine/engine.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/render_model.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/game_state.h"

namespace bd::test {

void registerGame() {
  // Once for each engine (each registers into its own registry).
  registerAllTypes();
  linkPlatformToGame();
}

void resetGameWorld() {
  // The settings file of the test before goes with it; the new store opens none.
  SettingsStore::instance().resetForTests();
  // The build list the test set is where the game's scenes are, not state of a run: kept.
  auto buildList = SceneManager::get().buildList();
  auto assetsRoot = SceneManager::get().assetsRoot;
  Engine::current().restart();
  SceneManager::get().setBuildList(std::move(buildList));
  SceneManager::get().assetsRoot = std::move(assetsRoot);
  gameState.reset();
  registerGame();
  log::setEcho(false);
  Device::setHeadless(true);
  Device::overrideMemoryMB(4096);
}

}  // namespace bd::test
