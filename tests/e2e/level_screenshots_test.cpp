// SPDX-License-Identifier: Apache-2.0
// Every level in a window at its start and in the middle of the drive, each simple level in one of
// the four environments in turn: the picture shows the road under the bus and the environment's
// own colours (a blue day sky over green grass, the galaxy's black space and glowing track, the
// desert's sand and sunset, the night city's dark sky and lit windows, the stairs' sunset sky).
#include "../support/picture_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bd::test {
namespace {

namespace fs = std::filesystem;

// Colour families, on 0..255 channels.
using Family = std::function<bool(float r, float g, float b)>;
const Family kAsphalt = [](float r, float g, float b) {
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
  return hi - lo < 35 && hi > 10 && hi < 130;
};
// The road at night, dark, or lit warm by a street lamp.
const Family kNightRoad = [](float r, float g, float b) { return std::max({r, g, b}) < 95; };
const Family kGrass = [](float r, float g, float b) { return g > 55 && g > r * 1.2f && g > b * 1.3f; };
const Family kDaySky = [](float r, float, float b) { return b > 150 && b > r + 25; };
const Family kSunset = [](float r, float g, float b) { return r > 170 && r > b + 30 && r > g + 20; };
const Family kSand = [](float r, float g, float b) { return r > 80 && r > b * 1.3f && g > b * 1.05f && r >= g; };
const Family kSpace = [](float r, float g, float b) { return std::max({r, g, b}) < 45; };
const Family kGlow = [](float r, float g, float b) { return g > 170 && b > 170 && r < 140; };
const Family kNightSky = [](float r, float g, float b) { return std::max({r, g, b}) < 60 && b >= r; };
const Family kLitWindow = [](float r, float g, float b) { return r > 190 && g > 140 && b < 150; };

struct Check {
  const char* what;
  Region region;
  const Family* family;
  double atLeast;        // share of the region's pixels
  double atMost = 1.0;
};

// Regions in the 1280x720 picture: the sky above the horizon (and a gap in it that the driving
// screen leaves free), the road under the bus, the ground either side of the road clear of the
// controls, the lower half and the whole view below the top banner.
constexpr Region kSky{0, 75, 1280, 200}, kSkyGap{345, 75, 525, 200}, kRoad{450, 580, 830, 660},
    kLeft{0, 380, 420, 555}, kRight{860, 380, 1280, 515}, kView{0, 75, 1280, 720}, kLow{0, 400, 1280, 720};

struct Shot {
  int level;
  int env;           // -1 on a stairs level
  const char* name;  // start or mid
  std::vector<Check> checks;
};

std::vector<Check> lookOf(int env) {
  switch (env) {
    case 0:
      return {{"day sky", kSky, &kDaySky, 0.03}, {"grass on the left", kLeft, &kGrass, 0.10},
              {"grass on the right", kRight, &kGrass, 0.10}, {"asphalt under the bus", kRoad, &kAsphalt, 0.15}};
    case 1:
      return {{"black space", kSky, &kSpace, 0.50}, {"the glowing galaxy track", kView, &kGlow, 0.005},
              {"the dark galaxy road", kRoad, &kSpace, 0.25}, {"no grass on the left", kLeft, &kGrass, 0.0, 0.01},
              {"no grass on the right", kRight, &kGrass, 0.0, 0.01}};
    case 2:
      return {{"sunset sky", kSky, &kSunset, 0.02}, {"sand around the road", kLow, &kSand, 0.08},
              {"asphalt under the bus", kRoad, &kAsphalt, 0.10}, {"no grass on the left", kLeft, &kGrass, 0.0, 0.02},
              {"no grass on the right", kRight, &kGrass, 0.0, 0.02}};
    case 3:
      return {{"night sky", kSky, &kNightSky, 0.15}, {"lit windows", kView, &kLitWindow, 0.002},
              {"the dark road", kRoad, &kNightRoad, 0.30}, {"no daylight sky", kSkyGap, &kDaySky, 0.0, 0.15}};
    default:
      return {{"sunset sky", kSky, &kSunset, 0.10}, {"asphalt under the bus", kRoad, &kAsphalt, 0.15}};
  }
}

// Seconds of driving before the mid-drive picture, about half of each level's drive.
constexpr int kMidSeconds[15] = {15, 30, 30, 45, 75, 40, 50, 80, 70, 80, 80, 85, 80, 85, 85};

fs::path dir() { return screenshotDir(); }
std::string shotFile(int level, const char* name) {
  return (dir() / ("level" + std::to_string(level) + "_" + name + ".png")).string();
}
int envOf(int level) { return level < 5 ? -1 : level % 4; }

class LevelScreenshots : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    std::ostringstream script;
    script << "wait 8\n";  // the app-open advert closes by itself
    for (int level = 0; level < 15; ++level) {
      const bool simple = level >= 5;
      script << "pref set SimpleMode string " << (simple ? "true" : "false") << "\n"
             << "pref set CurrentMode int " << (simple ? 0 : 1) << "\n"
             << "pref set CurrentDifficulty string Easy\n"
             << "pref set CurrentEnv int " << std::max(envOf(level), 0) << "\n"
             << "play " << level << "\n"
             << "frames 2\n"
             << "screenshot " << shotFile(level, "start") << "\n"
             << "press StartButton\n"
             << "autopilot on\n"
             << "wait " << kMidSeconds[level] << "\n"
             << "screenshot " << shotFile(level, "mid") << "\n";
    }
    const fs::path file = dir() / "level_screenshots.txt";
    std::ofstream(file) << script.str();
    const std::string cmd = std::string("BUSDRIVE_RENDER=1 ") + BD_GAME_BINARY + " --headless --fresh --script " +
                            file.string() + " > " + (dir() / "level_screenshots_replies.txt").string() + " 2>&1";
    exitCode = std::system(cmd.c_str());
  }
  static inline int exitCode = -1;
};


double shareOf(const Picture& p, Region r, const Family& f) {
  const int n = countPixels(p, r, [&](const glm::vec4& c) { return f(c.r * 255, c.g * 255, c.b * 255); });
  return static_cast<double>(n) / area(r);
}

TEST_P(LevelScreenshots, ShowTheRoadAndTheEnvironmentsColours) {
  ASSERT_EQ(exitCode, 0) << "see level_screenshots_replies.txt";
  const int level = GetParam();
  for (const char* name : {"start", "mid"}) {
    const Picture p = readPng(shotFile(level, name));
    ASSERT_FALSE(p.empty()) << shotFile(level, name);
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);
    for (const Check& c : lookOf(envOf(level))) {
      // The start panel covers the middle of the start picture, the road under the bus with it.
      if (std::string(name) == "start" && c.region.y0 == kRoad.y0) continue;
      const double share = shareOf(p, c.region, *c.family);
      EXPECT_GE(share, c.atLeast) << "level " << level << " " << name << ": " << c.what;
      EXPECT_LE(share, c.atMost) << "level " << level << " " << name << ": " << c.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelScreenshots, ::testing::Range(0, 15),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
}  // namespace bd::test
