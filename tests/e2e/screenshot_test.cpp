// SPDX-License-Identifier: Apache-2.0
// The game in a window: the autopilot drives simple level 1 while the driver takes screenshots,
// and each picture shows the HUD a player expects in known places, in its known colours.
#include <gtest/gtest.h>
#include "../support/picture_checks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Holds a screenshot as tightly packed RGB, three bytes a pixel, row after row. load must run
// before share, which finds its pixels through w.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool load(const fs::path& p) {
    const bd::Picture read = bd::test::readPng(p);
    w = read.width;
    h = read.height;
    px.clear();
    // Copies bytes i to i+2 of each four-byte pixel and drops the alpha.
    for (std::size_t i = 0; i < read.rgba.size(); i += 4) px.insert(px.end(), &read.rgba[i], &read.rgba[i] + 3);
    return !read.empty();
  }
  // Share of the pixels of a rectangle (reference 1280x720 units) close to a colour.
  double share(int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 40) const {
    // x1 and y1 are exclusive, and the rectangle is not clipped, so it has to lie inside the
    // picture.
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // In a picture 1280 wide, pixel (24, 100) starts at byte (100 * 1280 + 24) * 3 = 384072.
        const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
        ++all;
        // All three channels must be within tol, bounds included: a red of 244 with tol 40 accepts
        // 204 to 255.
        if (std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol) ++hits;
      }
    // An empty rectangle gives 0 instead of a division by zero.
    return all ? static_cast<double>(hits) / all : 0.0;
  }
};

fs::path dir() {
  const char* d = std::getenv("BD_SCREENSHOT_DIR");
  return d ? fs::path(d) : fs::temp_directory_path();
}

// The game runs once for the whole suite, and the tests then only read the pictures it left in
// dir().
class ScreenshotDrive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path script = dir() / "e2e_screenshots.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "pref set SimpleMode string true\n"
                             "pref set CurrentDifficulty string Easy\n"
                             "play 5\n"
                             "wait 8\n"  // the app-open advert closes by itself
                             "screenshot " << (dir() / "e2e_start.png").string() << "\n"
                             "press StartButton\n"
                             "autopilot on\n"
                             "wait 10\n"
                             "screenshot " << (dir() / "e2e_mid.png").string() << "\n"
                             "until state.flags.level_complete within 200\n"
                             "wait 2.5\n"
                             "screenshot " << (dir() / "e2e_complete.png").string() << "\n";
    const std::string cmd = std::string("BUSDRIVE_RENDER=1 ") + BD_GAME_BINARY + " --headless --fresh --script " +
                            script.string() + " > " + (dir() / "e2e_replies.txt").string() + " 2>&1";
    // Blocks until the game exits, so no test looks for a picture still being written.
    exitCode = std::system(cmd.c_str());
  }
  // Stays nonzero until the game has run, so a run that never happened cannot pass as a success.
  static inline int exitCode = -1;
  static Picture shot(const char* name) {
    Picture p;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(p.load(dir() / name)) << name;
    EXPECT_EQ(p.w, 1280);
    EXPECT_EQ(p.h, 720);
    return p;
  }
};

TEST_F(ScreenshotDrive, TheDriveRunsToTheEnd) { EXPECT_EQ(exitCode, 0) << "see e2e_replies.txt"; }

TEST_F(ScreenshotDrive, StartShowsTheLevelPanelUnderTheBanner) {
  Picture p = shot("e2e_start.png");
  EXPECT_GT(p.share(0, 0, 1280, 60, 244, 202, 52), 0.6) << "the yellow top banner";
  EXPECT_GT(p.share(500, 430, 780, 510, 44, 160, 80), 0.5) << "the green Start button";
  EXPECT_GT(p.share(370, 260, 910, 290, 15, 20, 35, 30), 0.3) << "the dark level panel";
  EXPECT_GT(p.share(0, 80, 1280, 200, 120, 170, 230, 60), 0.1) << "daylight sky above the horizon";
}

TEST_F(ScreenshotDrive, MidLevelShowsTheDrivingScreen) {
  Picture p = shot("e2e_mid.png");
  EXPECT_GT(p.share(24, 100, 336, 124, 64, 200, 80), 0.8) << "a full health bar";
  EXPECT_GT(p.share(1114, 524, 1246, 686, 44, 160, 80), 0.6) << "the green gas pedal";
  EXPECT_GT(p.share(964, 564, 1086, 686, 200, 60, 50), 0.6) << "the red brake pedal";
  // Digits are thin strokes, so 5% of the 200x60 box, 600 pixels, is enough.
  EXPECT_GT(p.share(540, 100, 740, 160, 255, 255, 255, 30), 0.05) << "white clock digits";
}

TEST_F(ScreenshotDrive, CompleteShowsTheRewardPanel) {
  Picture p = shot("e2e_complete.png");
  EXPECT_GT(p.share(330, 170, 950, 550, 30, 38, 60, 30), 0.3) << "the complete panel";
  EXPECT_GT(p.share(390, 140, 890, 190, 250, 215, 60, 50), 0.1) << "the yellow title";
  // The same rectangle and colour as the gas pedal in the mid-drive test, which needs over 0.6
  // there; a pedal still drawn would exceed 0.2.
  EXPECT_LT(p.share(1114, 524, 1246, 686, 44, 160, 80), 0.2) << "the driving controls are gone";
}

}  // namespace
