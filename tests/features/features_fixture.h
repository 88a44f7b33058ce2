#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests of the extras on the game's own scenes: every type registered as the app does it, the
// game's build list (its start-up scene holding only the progress store), the store in memory,
// a data folder of the test's own (ghosts and saves go there), stepped by whole frames of 1/60 s.
#include "level/level.h"
#include "level/level_extras.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace bd::test {

class FeatureTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The gameplay scene with a level and bus, in the simple mode on a difficulty, set up and
  // waiting for its start.
  void loadLevel(int level, int vehicle = 0, const std::string& difficulty = "Easy");
  // Presses the start control the player sees.
  void start();
  // The start-up scene, then the main menu of a returning player (no panel in front).
  void openMainMenu();

  static void frames(int n);
  static void seconds(float s);
  // Holds the bus's pedals (the driver's `drive`), or lets the player's input drive again.
  static void drive(float gas, float brake = 0, float steer = 0);
  static void release();

  static SceneObject& object(const std::string& path);
  static bool shown(const std::string& path);
  static std::string textOf(const std::string& path);
  // Presses a button or flips a toggle as a player would; false when hidden or not interactable.
  static bool press(const std::string& path);
  template <class T>
  static T& behaviour(const std::string& path) {
    T* t = object(path).getBehaviour<T>();
    if (!t) throw std::runtime_error("no such behaviour on '" + path + "'");
    return *t;
  }
  static MainScript& main();
  static SettingsStore& store() { return SettingsStore::instance(); }
  static bool logged(const std::string& text);

  std::filesystem::path data;  // this test's data folder
};

}  // namespace bd::test
