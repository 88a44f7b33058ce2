// SPDX-License-Identifier: Apache-2.0
#include "game_fixture.h"

#include "app/app.h"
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
  static const bool done = [] {
    registerAllTypes();
    linkPlatformToGame();
    return true;
  }();
  (void)done;
}

void resetGameWorld() {
  log::setEcho(false);
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
  Runtime::get().setPhysics(&PhysicsSystem::get());
  UiSystem::get().reset();
  SettingsStore::instance().resetForTests();
  Device::resetForTests();
  Device::setHeadless(true);
  Device::overrideMemoryMB(4096);
  VehicleController::setInputOverride(std::nullopt);
  gameState.reset();
  RenderSettings::skybox().reset();
  ad_networks::resetForTests();
  Time::setTimeScale(1.0f);
  log::clearMemory();
}

}  // namespace bd::test
