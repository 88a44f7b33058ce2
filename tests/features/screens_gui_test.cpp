// SPDX-License-Identifier: Apache-2.0
// The parking assist and the jump arc preview as a player sees them: the game runs headless with a
// renderer under a virtual display, a script takes the bus to a parking bay and up to a jump ramp
// and takes screenshots, each with the setting on and off; the pictures are checked for the
// inset's, the bus's, the ring's and the arc's colours. The PNGs stay in the build folder to be
// looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "../support/picture_checks.h"

namespace bd {
namespace {

using test::countPixels;
using test::mean;
using test::Region;
using test::screenshotDir;

using test::readPng;

// Level 7's bay at (-956.2, 1604.4), heading 285°; level 5's first ramp takes off at z = 234.
const char* kScript = R"(ads fill off
pref set SimpleMode string true
pref set CurrentDifficulty string Easy
play 7
press Canvas/StartPanel/StartButton
place -938.6 0 1599.3 285
drive gas=0
frames 30
screenshot {dir}/parking_near.png
place -956.2 -0.5 1604.4 287
drive gas=1 brake=1
wait 2
screenshot {dir}/parking_hold.png
pref set ParkingAssist int 0
wait 0.1
screenshot {dir}/parking_off.png
play 5
press Canvas/StartPanel/StartButton
place 0 1 170 0
drive gas=1 brake=0
until MainScript.IsJumping == true within 10
frames 2
screenshot {dir}/arc_jump_camera.png
pref set JumpArcPreview int 0
play 5
press Canvas/StartPanel/StartButton
place 0 1 170 0
drive gas=1 brake=0
until MainScript.IsJumping == true within 10
frames 2
screenshot {dir}/arc_off.png
)";

class FeatureScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = screenshotDir() / "features";
    exitCode = test::runScreenshotScript(BD_GAME_BINARY, dir, "extras.txt", kScript);
  }
  static Picture shot(const char* name) {
    EXPECT_EQ(exitCode, 0) << "the script failed: see " << (dir / "replies.txt");
    Picture p = readPng(dir / name);
    EXPECT_EQ(p.width, 1280) << name;
    EXPECT_EQ(p.height, 720) << name;
    return p;
  }
  static inline std::filesystem::path dir;
  static inline int exitCode = -1;
};

// The inset: 200 x 200 reference pixels, 20 from the right edge, 296 down (under the camera
// buttons).
const Region kInset{1060, 296, 1260, 496};

bool nearColour(const glm::vec4& c, const glm::vec4& want, float tolerance) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
}

int busPixels(const Picture& p) {
  return countPixels(p, kInset, [](const glm::vec4& c) { return nearColour(c, {1.0f, 0.72f, 0.15f, 1}, 0.08f); });
}
int ringPixels(const Picture& p) {
  return countPixels(p, kInset, [](const glm::vec4& c) { return nearColour(c, {0.3f, 0.9f, 0.4f, 1}, 0.08f); });
}
// The arc's marks: a light cyan no sky, grass, road or building of the level has.
int arcPixels(const Picture& p) {
  return countPixels(p, {0, 0, 1280, 720}, [](const glm::vec4& c) { return c.r < 0.55f && c.g > 0.75f && c.b > 0.85f; });
}

TEST_F(FeatureScreens, TheParkingAssistShowsTheBusBehindTheBayInADarkInset) {
  const Picture near = shot("parking_near.png");
  const Picture off = shot("parking_off.png");
  if (near.empty() || off.empty()) return;
  // The inset's corner: its own dark panel over the scene.
  const glm::vec4 corner = mean(near, {1065, 476, 1095, 491});
  EXPECT_LT(corner.r + corner.g + corner.b, 0.45f) << corner.r << " " << corner.g << " " << corner.b;
  // The bus: an orange box below the bay, in the inset's lower half.
  const int bus = busPixels(near);
  EXPECT_GT(bus, 300) << "the bus's box";
  const int busBelow = countPixels(near, {1060, 400, 1260, 496}, [](const glm::vec4& c) {
    return nearColour(c, {1.0f, 0.72f, 0.15f, 1}, 0.08f);
  });
  EXPECT_GT(busBelow, bus / 2) << "behind the bay is below it";
  // With the setting off the same place shows no inset.
  EXPECT_LT(busPixels(off), 40);
  EXPECT_LT(ringPixels(off), 40);
}

TEST_F(FeatureScreens, TheRingFillsOverTheHold) {
  const Picture hold = shot("parking_hold.png");
  if (hold.empty()) return;
  // Two seconds of the three: two thirds of the ring's band are green.
  const int ring = ringPixels(hold);
  EXPECT_GT(ring, 3000);
  // The ring fills clockwise from the top: the top-left part is still empty at two thirds.
  const int topLeft = countPixels(hold, {1095, 330, 1120, 355}, [](const glm::vec4& c) {
    return nearColour(c, {0.3f, 0.9f, 0.4f, 1}, 0.08f);
  });
  const int right = countPixels(hold, {1222, 370, 1248, 420}, [](const glm::vec4& c) {
    return nearColour(c, {0.3f, 0.9f, 0.4f, 1}, 0.08f);
  });
  EXPECT_GT(right, 150);
  EXPECT_LT(topLeft, 20);
}

TEST_F(FeatureScreens, TheArcShowsInTheJumpCameraAndNotWithTheSettingOff) {
  const Picture on = shot("arc_jump_camera.png");
  const Picture off = shot("arc_off.png");
  if (on.empty() || off.empty()) return;
  EXPECT_GT(arcPixels(on), 1500) << "the marks of the arc";
  EXPECT_LT(arcPixels(off), 100);
}

}  // namespace
}  // namespace bd
