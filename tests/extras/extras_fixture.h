#pragma once
// SPDX-License-Identifier: Apache-2.0
// Tests of the cameras, help, sound and the small scene behaviours: every type registered as the
// app does it, small scenes written as JSON in the test (or the game's own scene files), stepped
// by whole frames of 1/60 s with physics running, and the player's keys and pointers fed to the
// input facade as the window loop would.
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/game/game_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace bd::test {

class ExtrasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a scene written as JSON (it includes nothing).
  static void load(const std::string& json, const std::string& name = "Test");
  // The game's build list; scene `index` loaded as the game would load it.
  static void loadGameScene(int index);
  static void frames(int n);
  // Frames worth `s` seconds at time scale 1.
  static void seconds(float s);
  // One frame with this input (keys, axes, pointers), then the input is empty again.
  static void frameWith(const InputFrame& input);
  static InputFrame keyDown(Key k);

  static SceneObject& object(const std::string& path);
  template <class T>
  static T& behaviour(const std::string& path) {
    T* b = object(path).template getBehaviour<T>();
    if (!b) throw std::runtime_error("no such behaviour on '" + path + "'");
    return *b;
  }
  static bool press(const std::string& path);
  static std::filesystem::path assets();
};

}  // namespace bd::test
