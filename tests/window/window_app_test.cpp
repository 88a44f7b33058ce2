// SPDX-License-Identifier: Apache-2.0
// The app in a window: the driver's screenshot command in headless runs (refused without a
// renderer, drawn into a hidden window with BUSDRIVE_RENDER=1) and the game itself started in a
// window that writes a screenshot and quits, or says there is no display. Runs under xvfb-run.
#include "window_fixture.h"

#include <cstdlib>
#include <sys/wait.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "app/driver.h"
#include "platform/device/device.h"
#include "platform/render/scene/scene_renderer.h"
#include "../support/picture_checks.h"

namespace bd {
void addWindowCommands(Driver& driver);

namespace {

using test::screenshotDir;

using test::readPng;

class ScreenshotCommandTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Device::setHeadless(true);
    // A value inherited from the caller's environment could turn rendering on, so each test starts
    // without it and sets its own.
    unsetenv("BUSDRIVE_RENDER");
    addWindowCommands(driver);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(std::filesystem::path(BD_SOURCE_DIR) / "tests/window/data/window_scene.json",
                                             "WindowTest", 0, &error))
        << error;
    frames(1);
  }
  void TearDown() override {
    // The environment and the headless flag belong to the whole process, so both are put back for
    // the tests that follow.
    unsetenv("BUSDRIVE_RENDER");
    Device::setHeadless(false);
    WindowTest::TearDown();
  }
  Driver driver;
};

TEST_F(ScreenshotCommandTest, AHeadlessRunWithoutARendererSaysAWindowIsNeeded) {
  const auto file = screenshotDir() / "refused.png";
  // A picture left by an earlier run would fail the check that no file was written.
  std::filesystem::remove(file);
  const Driver::Reply r = driver.execute("screenshot " + file.string(), 1);
  EXPECT_EQ(r.kind, Driver::Reply::Kind::Error);
  EXPECT_NE(r.body.value("error", "").find("needs a window"), std::string::npos) << r.body.dump();
  EXPECT_FALSE(std::filesystem::exists(file));
  // Setting the variable is not enough: 0 counts as not asking for a renderer.
  setenv("BUSDRIVE_RENDER", "0", 1);
  EXPECT_EQ(driver.execute("screenshot " + file.string(), 2).kind, Driver::Reply::Kind::Error);
  EXPECT_EQ(driver.execute("screenshot", 3).kind, Driver::Reply::Kind::Error) << "the file is needed";
}

TEST_F(ScreenshotCommandTest, WithRenderingAskedForAHiddenWindowDrawsTheGameAsItStands) {
  setenv("BUSDRIVE_RENDER", "1", 1);
  const auto file = screenshotDir() / "driver_screenshot.png";
  std::filesystem::remove(file);
  const Driver::Reply r = driver.execute("screenshot \"" + file.string() + "\"", 1);
  ASSERT_EQ(r.kind, Driver::Reply::Kind::Ok) << r.body.dump();
  EXPECT_EQ(r.body.value("screenshot", ""), file.string());
  Picture png = readPng(file);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(png.width, 1280);
  EXPECT_EQ(png.height, 720);
  // The scene's panel and its half-filled bar.
  EXPECT_NEAR(png.at(48, 100).b, 0.55f, 0.02f);
  EXPECT_GT(png.at(100, 190).g, 0.8f);
  EXPECT_LT(png.at(400, 190).g, 0.3f);

  // The game goes on: hide the panel, and the next screenshot shows the sky there.
  findObject("Canvas/Panel")->setActive(false);
  frames(1);
  ASSERT_EQ(driver.execute("screenshot " + file.string(), 2).kind, Driver::Reply::Kind::Ok);
  png = readPng(file);
  ASSERT_FALSE(png.empty());
  EXPECT_GT(png.at(100, 60).b, png.at(100, 60).r + 0.1f);
  EXPECT_EQ(SceneRenderer::active(), nullptr) << "a hidden window is not the run's own";
}

// Runs the game; returns its exit code, with its standard error in `err`.
int runGame(const std::string& args, std::string& err, const char* env = "") {
  const auto errFile = screenshotDir() / "busdrive_window_stderr.txt";
  // The env text goes in front of the binary, so a prefix such as env -u DISPLAY starts the game
  // without that variable. Standard error goes to the file read below; standard output is dropped.
  const std::string cmd = std::string(env) + " '" + BD_WINDOWED_BINARY + "' --fresh " + args + " 2>'" +
                          errFile.string() + "' >/dev/null";
  const int status = std::system(cmd.c_str());
  std::ifstream in(errFile);
  err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The shell passes on the game's exit code; -1 means it did not exit normally and matches none
  // of the codes the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowRun, TheGameOpensAWindowWritesAScreenshotAndQuits) {
  const auto file = screenshotDir() / "busdrive_window.png";
  std::filesystem::remove(file);
  std::string err;
  ASSERT_EQ(runGame("--window 800x450 --screenshot '" + file.string() + "' --after 0.5", err), 0) << err;
  const Picture png = readPng(file);
  ASSERT_FALSE(png.empty()) << err;
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 450);
}

TEST(WindowRun, WithoutADisplayItSaysSoAndExits2) {
  std::string err;
  EXPECT_EQ(runGame("", err, "env -u DISPLAY -u WAYLAND_DISPLAY"), 2);
  EXPECT_NE(err.find("no display"), std::string::npos) << err;
}

TEST(WindowRun, AScreenshotThatCannotBeWrittenEndsTheRunWith1) {
  std::string err;
  // No folder can be made under /proc, so the write fails even for root.
  EXPECT_EQ(runGame("--screenshot /proc/no/such/dir/x.png --after 0", err), 1);
  EXPECT_NE(err.find("could not be written"), std::string::npos) << err;
}

}  // namespace
}  // namespace bd
