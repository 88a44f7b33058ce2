// SPDX-License-Identifier: Apache-2.0
#include "gameplay_fixture.h"

#include "../support/game_fixture.h"

#include "ads/ads.h"
#include "app/app.h"
#include "platform/ads/ad_networks.h"
#include "platform/audio/model/audio_model.h"
#include "platform/device/device.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/render_model.h"
#include "platform/services/services.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/progress.h"
#include "remote/remote.h"
#include "remote/remote_config.h"
#include "track/track.h"
#include "ads/plugins_initialization.h"

#include <cmath>

namespace bd::test {

void registerEverything() { registerGame(); }

void resetWorld() { resetGameWorld(); }

// The game's build list, with a start-up scene that holds only the progress store: these tests
// add the advert objects themselves where they need them.
void useGameBuildList() {
  setBuildList(std::filesystem::path(BD_SOURCE_DIR) / "assets");
  // `auto` makes this a copy, so the new file for entry 0 takes effect only when the list is
  // handed back with setBuildList.
  auto list = SceneManager::get().buildList();
  list[0].file = std::filesystem::path(BD_SOURCE_DIR) / "tests/level/scenes/startup.json";
  SceneManager::get().setBuildList(list);
}

void GamePlayTest::SetUp() {
  // The order matters: types must be registered before a scene that uses them is loaded, and the
  // reset empties the store, so the mode is written last.
  registerEverything();
  resetWorld();
  useGameBuildList();
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
  chooseMode(0);
}

void GamePlayTest::TearDown() {
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
}

// The level and vehicle are stored before the scene is requested, because set-up reads them during
// the frame run here. A failed ASSERT leaves only this function, not the calling test; a test that
// goes on without a MainScript then stops at the exception in main().
void GamePlayTest::loadLevel(int level, int vehicle) {
  DataStorage::current_level = level;
  DataStorage::current_vehicle = vehicle;
  SceneManager::get().loadScene("GamePlay");
  frames(1);
  ASSERT_EQ(sceneName(), "GamePlay") << SceneManager::get().lastError();
  ASSERT_NE(MainScript::Instance(), nullptr);
}

void GamePlayTest::start() { ASSERT_TRUE(press("StartButton")); }

void GamePlayTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

void GamePlayTest::seconds(float s) {
  // The small subtraction absorbs float rounding before ceil. For example, 0.2 s at 1/60 s per
  // frame is 12 frames, and a quotient a hair above 12 would otherwise give 13.
  frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f)));
}

MainScript& GamePlayTest::main() const {
  MainScript* m = MainScript::Instance();
  // Throws because the ASSERT macros work only in functions returning void; GoogleTest reports the
  // exception as a failure of the running test.
  if (!m) throw std::runtime_error("no MainScript in the loaded scenes");
  return *m;
}

SceneObject& GamePlayTest::object(const std::string& name) {
  SceneObject* o = findObject(name);
  if (!o) throw std::runtime_error("no object '" + name + "'");
  return *o;
}

bool GamePlayTest::shown(const std::string& name) { return object(name).activeInHierarchy(); }

std::string GamePlayTest::textOf(const std::string& name) {
  Text* t = object(name).getBehaviour<Text>();
  // The marker keeps an object without a Text apart from one whose text is empty.
  return t ? t->text : std::string("<no text>");
}

bool GamePlayTest::press(const std::string& name) {
  Button* b = object(name).getBehaviour<Button>();
  // An object without a Button gives false, while a missing object throws in object().
  return b && UiSystem::press(*b);
}

std::string GamePlayTest::sceneName() {
  Scene* s = SceneManager::get().activeScene();
  return s ? s->name() : std::string();
}

void GamePlayTest::chooseMode(int mode) {
  // Both keys are written together so that they agree: mode 0 stores "true" and 0, any other mode
  // stores "false" and its number.
  SettingsStore::instance().setString("SimpleMode", mode == 0 ? "true" : "false");
  DataStorage::CurrentMode(mode);
}

}  // namespace bd::test
