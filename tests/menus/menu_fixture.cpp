// SPDX-License-Identifier: Apache-2.0
#include "menu_fixture.h"

#include "../support/game_fixture.h"

#include "app/app.h"
#include "menus/full_screen_setting.h"
#include "platform/physics/components/physics_components.h"

#include <cmath>
#include <fstream>
#include <unistd.h>

namespace bd::test {

void MenuTest::SetUp() {
  registerGame();
  resetGameWorld();
  FullScreenSetting::resetForTests();
  setBuildList(std::filesystem::path(BD_SOURCE_DIR) / "assets");
}

// Some tests call this and SetUp() by hand between the cases of a loop, so the pair must work
// repeatedly within one test.
void MenuTest::TearDown() {
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
  UiSystem::get().reset();
}

// A failed ASSERT returns from this function only; the caller carries on with its next line.
void MenuTest::load(int index) {
  std::string error;
  const BuildEntry* e = SceneManager::get().entry(index);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(SceneManager::get().loadNow(*e, &error)) << error;
}

void MenuTest::openMainMenu() {
  load(0);
  load(1);
  frames(1);
}

void MenuTest::returningPlayer() {
  SettingsStore& s = store();
  s.setInt("UserConsent", 1);
  s.setInt("NoAdsAllow", 0);
  s.setInt("initReward", 1);
  // One day claimed, on a date far ahead of those the tests set, such as 2024-05-10.
  s.setInt("DailyCalendar.Claimed", 1);
  s.setString("DailyCalendar.Date", "2099-01-01");
}

void MenuTest::loadText(const std::string& json, const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test processes running side by side off each other's file; a second call
  // in the same test overwrites the first.
  const auto file = std::filesystem::path(::testing::TempDir()) /
                    (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // loadFile reads it.
  std::ofstream(file) << json;
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadFile(file, name, 1, &error)) << error;
}

void MenuTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

// Part of a frame counts as a whole one: at 1/60 s, 0.11 s is 6.6 steps and runs 7. The small
// subtraction stops a quotient such as 180.00001 from becoming 181.
void MenuTest::seconds(float s) { frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f))); }

SceneObject& MenuTest::object(const std::string& path) {
  SceneObject* o = findObject(path);
  if (!o) throw std::runtime_error("no object '" + path + "'");
  return *o;
}

// A path that matches nothing gives false here, whereas object(), press() and behaviour() throw.
bool MenuTest::shown(const std::string& path) {
  SceneObject* o = findObject(path);
  return o && o->activeInHierarchy();
}

bool MenuTest::press(const std::string& path) {
  SceneObject& o = object(path);
  if (auto* b = o.getBehaviour<Button>()) return UiSystem::press(*b);
  auto* t = o.getBehaviour<Toggle>();
  if (!t || !t->usable()) return false;
  t->setIsOn(!t->isOn());
  return true;
}

std::string MenuTest::sceneName() { return SceneManager::get().activeScene()->name(); }

}  // namespace bd::test
