#pragma once
// SPDX-License-Identifier: Apache-2.0
// A clean runtime with the render and UI models registered, and scenes loaded from JSON text.
#include "../core/core_fixture.h"

#include "platform/core/scene_loader.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bd::test {

class WindowTest : public CoreTest {
 protected:
  void SetUp() override;
  // Loads `json` as the active scene and runs one frame so every object has started.
  void loadScene(const std::string& json, const std::string& name = "Test") {
    const auto file = tempFile(name + "_window_scene.json");
    std::ofstream(file) << json;
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(file, name, 0, &error)) << error;
    frames(1);
  }
};

}  // namespace bd::test
