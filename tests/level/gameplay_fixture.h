#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests on the real "GamePlay" scene: the store in memory, every type registered, the game's build
// list, scene 0 loaded (the progress store) and then the gameplay scene, stepped by whole frames
// of 1/60 s with physics running.
#include "level/level.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

#include <gtest/gtest.h>

#include <string>

namespace bd::test {

// Registers every type the scene files use (once per test binary).
void registerEverything();
// Empty runtime, scenes, physics, store, device facts and process-wide flags.
void resetWorld();
// The game's build list, with this checkout's scene files.
void useGameBuildList();

class GamePlayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads scene 0 and then "GamePlay" with the given level and vehicle, as the loading screen would,
  // and runs the frame that sets the level up.
  void loadLevel(int level, int vehicle = 0);
  // Presses the start control the player sees.
  void start();
  static void frames(int n);
  // Frames worth `seconds` of real time.
  static void seconds(float s);

  MainScript& main() const;
  const UIObj& ui() const { return main().CanvasObj; }
  // An object of the loaded scenes by name; fails the test when missing.
  static SceneObject& object(const std::string& name);
  static bool shown(const std::string& name);
  static bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
  static std::string textOf(const std::string& name);
  // Presses a button as a player would; false when hidden or not interactable.
  static bool press(const std::string& name);
  static std::string sceneName();
  // Prefs for the mode the level belongs to ("SimpleMode", "CurrentMode").
  static void chooseMode(int mode);
};

}  // namespace bd::test
