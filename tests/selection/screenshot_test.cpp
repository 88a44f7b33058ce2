// SPDX-License-Identifier: Apache-2.0
// The four selection screens in a window: a driver run under a virtual display takes pictures of
// each screen (and of every bus in the garage), and each picture shows what a player expects in
// its known places and colours.
#include "../support/picture_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bd::test {
namespace {

namespace fs = std::filesystem;

fs::path dir() { return screenshotDir(); }

// A picture read back from disk, with a colour measure over a rectangle. An empty picture means
// loading failed, and the tests return on it before measuring anything.
struct Shot {
  Picture picture;
  bool load(const fs::path& p) {
    picture = readPng(p);
    return !picture.empty();
  }
  bool empty() const { return picture.empty(); }
  // Share of the pixels of a rectangle within `tol` of a colour (0-255 a channel).
  double share(int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 40) const {
    // Colour and tolerance are both scaled from 0-255 to 0-1, so the default tolerance of 40
    // becomes about 0.157.
    const glm::vec4 want(r / 255.0f, g / 255.0f, b / 255.0f, 1);
    const Region region{x0, y0, x1, y1};
    const int hits = countPixels(picture, region, [&](const glm::vec4& c) { return near(c, want, tol / 255.0f); });
    // The cast gives a fractional result, which the tests compare with thresholds such as 0.8.
    return static_cast<double>(hits) / area(region);
  }
};

// The game runs once for the whole suite, and each test then only reads the pictures that run left
// in the screenshot folder. A new check needs its screen state and picture added to the script in
// SetUpTestSuite.
class SelectionScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path script = dir() / "selection_screenshots.txt";
    std::ofstream s(script);
    // A picture shows whatever state the commands before it produced, so each call has to follow
    // the commands that set up its screen.
    auto shot = [&](const std::string& name) { s << "screenshot " << (dir() / name).string() << "\n"; };
    // The stars are stored before LevelSelection loads, because its picture must show them. Level
    // index 5 is the first simple level, the card checked as level 1.
    s << "wait 8\n"  // the app-open advert closes by itself
         "pref set \"Stars 5\" int 3\n"
         "scene ModeSelection\nframes 3\n";
    shot("sel_mode.png");
    s << "press Canvas/StairsLock\nframes 2\n";
    shot("sel_mode_unlock.png");
    s << "scene LevelSelection\nframes 3\n";
    shot("sel_levels.png");
    s << "scene Selection\n";
    // One picture for each bus index, all in the same loaded scene. The wait comes between
    // selecting a bus and taking its picture.
    for (int n = 0; n < 9; ++n) {
      s << "call BusSelection.BusSelect " << n << "\nwait 1.5\n";
      shot("sel_garage_" + std::to_string(n) + ".png");
    }
    // Picks Normal and then Dusk, the two choices the environment test looks for.
    s << "scene EnvSelection\nframes 2\npress Canvas/Difficulty/Normal\nframes 2\npress Canvas/Places/Dusk\nframes 2\n";
    shot("sel_env.png");
    // Closing flushes the script to disk; the game started below could otherwise read a file that
    // is cut short.
    s.close();
    // The leading variable assignment and the redirections are shell syntax, which works because
    // std::system hands the line to a shell. Both output streams end up in selection_replies.txt.
    const std::string cmd = std::string("BUSDRIVE_RENDER=1 ") + BD_GAME_BINARY + " --headless --fresh --script " +
                            script.string() + " > " + (dir() / "selection_replies.txt").string() + " 2>&1";
    // Blocks until the game has ended, so the pictures are complete before the first test opens
    // them.
    exitCode = std::system(cmd.c_str());
  }
  // Starts at -1, so the run counts as failed until std::system has returned 0.
  static inline int exitCode = -1;
  // Uses EXPECT because a fatal gtest assertion cannot be used in a function that returns a value;
  // callers therefore test empty() themselves. The size matters since all the rectangles below are
  // fixed pixel positions in a 1280x720 picture.
  static Shot shot(const std::string& name) {
    Shot p;
    EXPECT_TRUE(p.load(dir() / name)) << name;
    EXPECT_EQ(p.picture.width, 1280);
    EXPECT_EQ(p.picture.height, 720);
    return p;
  }
};

// Reports a failed run by itself; the other tests still measure whichever pictures can be read.
TEST_F(SelectionScreens, TheRunReachesEveryScreen) { EXPECT_EQ(exitCode, 0) << "see selection_replies.txt"; }

TEST_F(SelectionScreens, ModeScreenShowsTheChosenSimpleModeAndTheLockedStairsMode) {
  Shot p = shot("sel_mode.png");
  if (p.empty()) return;
  EXPECT_GT(p.share(200, 230, 580, 340, 41, 107, 199), 0.8) << "the blue simple-mode card";
  EXPECT_GT(p.share(166, 196, 180, 600, 250, 199, 38), 0.8) << "its yellow glow";
  EXPECT_GT(p.share(700, 230, 1080, 260, 50, 30, 25, 30), 0.8) << "the dark lock over the stairs card";
  EXPECT_GT(p.share(1020, 620, 1250, 640, 43, 161, 79), 0.8) << "the green Next button";
  EXPECT_GT(p.share(30, 92, 200, 100, 199, 61, 51), 0.8) << "the red Back button under the banner";
}

TEST_F(SelectionScreens, UnlockDialogOffersTheVideoButton) {
  Shot p = shot("sel_mode_unlock.png");
  if (p.empty()) return;
  EXPECT_GT(p.share(664, 394, 956, 404, 115, 77, 204), 0.8) << "the purple unlock-by-video button";
  EXPECT_GT(p.share(292, 162, 988, 170, 250, 199, 38), 0.8) << "the dialog's yellow band";
}

// With no progress stored, level 1 is the current level, level 2 the next one, open to a video,
// and level 3 the first locked one.
TEST_F(SelectionScreens, LevelStripGlowsOnTheFirstLevelAndLocksTheRest) {
  Shot p = shot("sel_levels.png");
  if (p.empty()) return;
  EXPECT_GT(p.share(84, 232, 340, 240, 255, 217, 51), 0.8) << "the glow around level 1";
  // Relies on the three stars the script stored for level index 5.
  EXPECT_GT(p.share(126, 476, 170, 480, 255, 204, 46, 30), 0.6) << "level 1's earned star";
  EXPECT_GT(p.share(390, 256, 598, 262, 43, 161, 79), 0.8) << "level 2's green video marker";
  EXPECT_GT(p.share(660, 366, 890, 372, 17, 42, 81, 20), 0.8) << "level 3's dimmed, locked card";
}

TEST_F(SelectionScreens, GarageShowsEveryBusInFrontOfItsCamera) {
  // Each bus's own livery shows in the middle of the view, around its windows.
  struct Livery {
    const char* paint;
    int r, g, b;
  };
  // The order is that of the indices given to BusSelect: entry n is compared with
  // sel_garage_n.png.
  const Livery liveries[9] = {
      {"city bus yellow", 245, 191, 27},  {"minibus white", 241, 241, 243},   {"double-decker red", 196, 15, 13},
      {"school-bus orange", 245, 165, 10}, {"shuttle white", 235, 236, 239},  {"electric green", 30, 154, 63},
      {"coach blue", 12, 23, 77},          {"articulated orange", 244, 108, 16}, {"vintage maroon", 111, 15, 23}};
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE(n);
    Shot p = shot("sel_garage_" + std::to_string(n) + ".png");
    // Goes on to the next bus, so one unreadable picture does not hide the results of the others.
    if (p.empty()) continue;
    const Livery& l = liveries[n];
    // The rectangle is 400 by 120 pixels and also takes in windows and background, so 4 percent,
    // about 1920 of 48000 pixels, is enough.
    EXPECT_GT(p.share(440, 300, 840, 420, l.r, l.g, l.b, 40), 0.04) << l.paint;
    EXPECT_GT(p.share(40, 200, 236, 216, 250, 199, 38), 0.3) << "the yellow speed bar";
    EXPECT_GT(p.share(1020, 100, 1250, 140, 15, 20, 38, 25), 0.5) << "the dark cash box";
  }
  // Bus 0 stands for the owned state and bus 1 for the locked one, which show different controls
  // at the bottom right.
  Shot owned = shot("sel_garage_0.png"), locked = shot("sel_garage_1.png");
  if (owned.empty() || locked.empty()) return;
  EXPECT_GT(owned.share(1020, 620, 1250, 630, 255, 255, 255, 10), 0.8) << "an owned bus: the white Next button";
  EXPECT_GT(locked.share(980, 620, 1250, 630, 115, 77, 204), 0.8) << "a locked bus: the purple try-for-free";
  EXPECT_GT(locked.share(534, 184, 746, 232, 199, 51, 46), 0.6) << "and the red lock badge";
}

TEST_F(SelectionScreens, EnvironmentScreenMarksTheDifficultyAndTheChosenPlace) {
  Shot p = shot("sel_env.png");
  if (p.empty()) return;
  EXPECT_GT(p.share(512, 276, 768, 284, 255, 235, 4), 0.8) << "the yellow mark under Normal";
  EXPECT_GT(p.share(60, 350, 320, 400, 92, 168, 242), 0.8) << "the blue Day card";
  // The glow must be around Dusk, which the script pressed last.
  EXPECT_GT(p.share(348, 334, 632, 338, 255, 217, 51), 0.8) << "the glow around the chosen Dusk card";
  EXPECT_GT(p.share(370, 566, 610, 572, 115, 77, 204), 0.8) << "Dusk's purple video button";
}

}  // namespace
}  // namespace bd::test
