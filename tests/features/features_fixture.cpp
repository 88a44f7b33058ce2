// SPDX-License-Identifier: Apache-2.0
#include "features_fixture.h"

#include "../support/game_fixture.h"

#include "app/app.h"
#include "menus/full_screen_setting.h"
#include "platform/device/device.h"
#include "platform/input/game/game_input.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/game/menu_keys.h"
#include "platform/input/rumble.h"
#include "platform/physics/components/physics_components.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <cmath>
#include <unistd.h>

namespace bd::test {

// Runs the game's real scenes inside the test process and offers tests the steps of a player:
// load, press, drive, wait, look. Setting up clears the state that outlives a test, then gives the
// test its own data folder and the build list, which must happen before a scene is loaded. After
// that a test loads a level or the main menu, presses controls by their scene path and moves time
// on by whole frames. Tearing down shuts the scenes before resetting the systems under them.
void FeatureTest::SetUp() {
  registerGame();
  resetGameWorld();
  FullScreenSetting::resetForTests();
  Rumble::reset();
  MenuKeys::cancelCapture();
  KeyBindings::current() = KeyBindings::defaults();
  DrivingInput::setOneThumb(false);
  Input::clear();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  data = std::filesystem::path(::testing::TempDir()) /
         ("features-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  // Names of parameterised tests contain slashes, so the path can be several folders deep;
  // create_directories makes the levels in between.
  std::filesystem::create_directories(data);
  Device::setDataDirectory(data);
  setBuildList(std::filesystem::path(BD_SOURCE_DIR) / "assets");
}

void FeatureTest::TearDown() {
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
  UiSystem::get().reset();
  // An override left in place would go on driving the bus in the next test.
  VehicleController::setInputOverride(std::nullopt);
  MenuKeys::cancelCapture();
  Device::setDataDirectory({});
  std::error_code ec;
  // With an error code passed in, a folder that cannot be removed does not throw and so does not
  // fail the test.
  std::filesystem::remove_all(data, ec);
}

void FeatureTest::loadLevel(int level, int vehicle, const std::string& difficulty) {
  // A start-up scene with the progress store alone: the advert objects stay out of these tests.
  auto list = SceneManager::get().buildList();
  // The list is a copy, so the changed entry has no effect until it is handed back below.
  list[0].file = std::filesystem::path(BD_SOURCE_DIR) / "tests/level/scenes/startup.json";
  SceneManager::get().setBuildList(list);
  std::string error;
  // A failed ASSERT leaves just this function; the calling test goes on, with the failure
  // recorded.
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
  // The stored mode and CurrentMode below are set from the same comparison and must agree: "true"
  // goes with 0, "false" with 1.
  store().setString("SimpleMode", level >= kFirstSimpleLevel ? "true" : "false");
  store().setString("CurrentDifficulty", difficulty);
  DataStorage::CurrentMode(level >= kFirstSimpleLevel ? 0 : 1);
  DataStorage::current_level = level;
  DataStorage::current_vehicle = vehicle;
  SceneManager::get().loadScene("GamePlay");
  frames(1);
  ASSERT_NE(MainScript::Instance(), nullptr) << SceneManager::get().lastError();
}

void FeatureTest::start() { ASSERT_TRUE(press("Canvas/StartPanel/StartButton")); }

void FeatureTest::openMainMenu() {
  // These entries are stored before either scene loads, so the scenes' start-up code already finds
  // them.
  store().setInt("UserConsent", 1);
  store().setInt("NoAdsAllow", 0);
  store().setInt("initReward", 1);
  store().setInt("DailyCalendar.Claimed", 1);
  store().setString("DailyCalendar.Date", "2099-01-01");
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(1), &error)) << error;
  frames(1);
}

void FeatureTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

// Rounds up to whole frames, so 0.51 s, or 30.6 frames, becomes 31. The small subtraction absorbs
// float error: a quotient just above 60 for 1 s would otherwise give 61 frames.
void FeatureTest::seconds(float s) { frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f))); }

void FeatureTest::drive(float gas, float brake, float steer) { VehicleController::setInputOverride(DriveInput{gas, brake, steer, 0}); }
void FeatureTest::release() { VehicleController::setInputOverride(std::nullopt); }

SceneObject& FeatureTest::object(const std::string& path) {
  SceneObject* o = findObject(path);
  // Throwing ends the test with the path in the message, where a null result would crash at the
  // first use.
  if (!o) throw std::runtime_error("no object '" + path + "'");
  return *o;
}

bool FeatureTest::shown(const std::string& path) {
  SceneObject* o = findObject(path);
  // A missing object counts as not shown, so a misspelled path passes a check that something is
  // hidden.
  return o && o->activeInHierarchy();
}

std::string FeatureTest::textOf(const std::string& path) {
  Text* t = object(path).getBehaviour<Text>();
  return t ? t->text : std::string("<no text>");
}

bool FeatureTest::press(const std::string& path) {
  SceneObject& o = object(path);
  // A button takes precedence; the toggle is tried just when the object has no button.
  if (auto* b = o.getBehaviour<Button>()) return UiSystem::press(*b);
  auto* t = o.getBehaviour<Toggle>();
  if (!t || !t->usable()) return false;
  t->setIsOn(!t->isOn());
  return true;
}

MainScript& FeatureTest::main() {
  MainScript* m = MainScript::Instance();
  if (!m) throw std::runtime_error("no MainScript in the loaded scenes");
  return *m;
}

bool FeatureTest::logged(const std::string& text) {
  // Searches the kept lines from the start, so a message logged earlier in the test matches too.
  for (const std::string& line : log::lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace bd::test
