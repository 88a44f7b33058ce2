// SPDX-License-Identifier: Apache-2.0
#include "extras_fixture.h"

#include "../support/game_fixture.h"

#include "app/app.h"
#include "platform/core/scene_loader.h"
#include "platform/physics/components/physics_components.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <fstream>

#include <unistd.h>

namespace bd::test {

// Gives each test a fresh game world with empty input, and steps it by whole frames. Both loaders
// end with one frame, so a test begins on a scene that has already run once. Timed waits and fed
// input also go through the same frame stepping, and button presses find their object by path,
// which throws when nothing is there.
std::filesystem::path ExtrasTest::assets() { return std::filesystem::path(BD_SOURCE_DIR) / "assets"; }

void ExtrasTest::SetUp() {
  registerGame();
  resetGameWorld();
  Input::clear();
  setBuildList(assets());
}

void ExtrasTest::TearDown() {
  Input::clear();
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
  PhysicsSystem::get().resetForTests();
}

void ExtrasTest::load(const std::string& json, const std::string& name) {
  // The process id keeps test processes running side by side from writing the same file.
  const auto file = std::filesystem::temp_directory_path() / ("extras_" + name + "_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << json;
  std::string error;
  const bool ok = SceneManager::get().loadFile(file, name, 7, &error);
  // Removed before the assertion, which returns from here on failure and would leave the file
  // behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(ok) << error;
  frames(1);
}

void ExtrasTest::loadGameScene(int index) {
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(index), &error)) << error;
  frames(1);
}

void ExtrasTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

void ExtrasTest::seconds(float s) {
  // The small subtraction absorbs float error before rounding up: 0.5 s at 1/60 s is 30 frames,
  // even if the division gives 30.000002.
  frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f)));
}

void ExtrasTest::frameWith(const InputFrame& input) {
  Input::feed(input);
  frames(1);
  Input::clear();
}

InputFrame ExtrasTest::keyDown(Key k) {
  InputFrame f;
  f.down[static_cast<std::size_t>(k)] = f.held[static_cast<std::size_t>(k)] = true;
  return f;
}

SceneObject& ExtrasTest::object(const std::string& path) {
  SceneObject* o = findObject(path);
  if (!o) throw std::runtime_error("no object '" + path + "'");
  return *o;
}

bool ExtrasTest::press(const std::string& path) {
  Button* b = object(path).getBehaviour<Button>();
  return b && UiSystem::press(*b);
}

}  // namespace bd::test
