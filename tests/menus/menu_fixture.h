#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests on the game's own front-door scenes: every type registered as the app does it, the game's
// build list with this checkout's scene files, the store in memory, stepped by whole frames of
// 1/60 s. A test starts with nothing loaded.
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <string>

namespace bd::test {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a scene of the build list at once.
  static void load(int index);
  // The start-up scene, then the main menu; runs the main menu's first frame.
  static void openMainMenu();
  // A returning player's data: consent answered, the welcome cash paid, no daily prize waiting.
  static void returningPlayer();
  // A scene file written from text (for small fixtures), loaded at once.
  void loadText(const std::string& json, const std::string& name = "Fixture");

  static void frames(int n);
  static void seconds(float s);
  static SceneObject& object(const std::string& path);
  static bool shown(const std::string& path);
  // Presses a button (or flips a toggle) as a player would; false when hidden or not interactable.
  static bool press(const std::string& path);
  static std::string sceneName();
  static SettingsStore& store() { return SettingsStore::instance(); }
  template <class T>
  static T& behaviour(const std::string& path) {
    T* t = object(path).getBehaviour<T>();
    if (!t) throw std::runtime_error("no such behaviour on '" + path + "'");
    return *t;
  }
};

}  // namespace bd::test
