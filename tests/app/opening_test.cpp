// SPDX-License-Identifier: Apache-2.0
// Where the game opens: on the start-up scene, which leads on to the main menu, once the build has
// its menu scenes; on the first simple level while it has none; on `--level N` when asked. The
// window opens in full screen as the settings panel left it, or when `--fullscreen` asks.
#include "app/app.h"

#include "platform/core/scene.h"
#include "platform/store/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bd::test {
namespace {

namespace fs = std::filesystem;

struct OpeningCase {
  const char* name;
  bool mainMenuFile;
  int levelOption;
  int opensOn;  // -1: the start-up scene
};

class OpeningTest : public ::testing::TestWithParam<OpeningCase> {
 protected:
  void SetUp() override {
    assets = fs::path(::testing::TempDir()) / ("opening-" + std::string(GetParam().name));
    fs::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes/startup.json") << R"({"objects": []})";
    if (GetParam().mainMenuFile) std::ofstream(assets / "scenes/main_menu.json") << R"({"objects": []})";
  }
  void TearDown() override { fs::remove_all(assets); }
  fs::path assets;
};

TEST_P(OpeningTest, FollowsTheBuildList) {
  setBuildList(assets);
  Options options;
  options.level = GetParam().levelOption;
  EXPECT_EQ(hasMenus(), GetParam().mainMenuFile);
  EXPECT_EQ(openingLevel(options), GetParam().opensOn);
}

INSTANTIATE_TEST_SUITE_P(Builds, OpeningTest,
                         ::testing::Values(OpeningCase{"WithMenus", true, -1, -1},
                                           OpeningCase{"WithMenusAndALevelAsked", true, 3, 3},
                                           OpeningCase{"WithoutMenus", false, -1, 5},
                                           OpeningCase{"WithoutMenusAndALevelAsked", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowModeCase {
  const char* name;
  bool flag;   // --fullscreen
  int stored;  // "FullScreen" as stored, -1 for never set
  bool fullScreen;
};

class WindowModeTest : public ::testing::TestWithParam<WindowModeCase> {
 protected:
  void SetUp() override { SettingsStore::instance().resetForTests(); }
  void TearDown() override { SettingsStore::instance().resetForTests(); }
};

TEST_P(WindowModeTest, TheWindowOpensInTheStoredModeUnlessTheCommandLineForcesFullScreen) {
  const WindowModeCase& c = GetParam();
  if (c.stored >= 0) SettingsStore::instance().setInt("FullScreen", c.stored);
  Options options;
  options.fullscreen = c.flag;
  EXPECT_EQ(opensFullScreen(options), c.fullScreen);
}

INSTANTIATE_TEST_SUITE_P(Settings, WindowModeTest,
                         ::testing::Values(WindowModeCase{"NeverSet", false, -1, false},
                                           WindowModeCase{"StoredOff", false, 0, false},
                                           WindowModeCase{"StoredOn", false, 1, true},
                                           WindowModeCase{"ForcedOverStoredOff", true, 0, true},
                                           WindowModeCase{"ForcedWithNothingStored", true, -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bd::test
