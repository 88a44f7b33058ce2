// SPDX-License-Identifier: Apache-2.0
// The camera views and the help panel as a player sees them: the game runs headless with a
// renderer under a virtual display, a script walks through every view and the help pages and
// takes a screenshot of each, and each picture is checked for what belongs in its known places.
// The PNGs stay in the build folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "../support/picture_checks.h"

namespace bd {
namespace {

using test::Region;
using test::screenshotDir;

using test::readPng;

// The bus's yellow paint, lit or in shade.
bool busPaint(const glm::vec4& c) { return c.r > 0.55f && c.g > 0.4f && c.b < 0.3f && c.r - c.b > 0.45f; }
// The day sky.
bool sky(const glm::vec4& c) { return c.b > 0.65f && c.b > c.r + 0.15f; }
bool near(const glm::vec4& c, glm::vec4 want, float tolerance = 0.06f) { return test::near(c, want, tolerance); }

double share(const Picture& p, Region r, bool (*test)(const glm::vec4&)) {
  return static_cast<double>(test::countPixels(p, r, test)) / test::area(r);
}
double share(const Picture& p, Region r, glm::vec4 want, float tolerance = 0.06f) {
  return static_cast<double>(test::countPixels(p, r, [&](const glm::vec4& c) { return near(c, want, tolerance); })) /
         test::area(r);
}

const char* kScript = R"(pref set UserConsent int 1
pref set initReward int 1
pref set DailyCalendar.Claimed int 1
pref set DailyCalendar.Date string 2099-01-01
ads fill off
scene MainMenu
frames 3
press Canvas/MainMenuPanal/HelpButton
frames 2
screenshot {dir}/extras_help_1.png
press Canvas/HelpPanel/Right
press Canvas/HelpPanel/Right
press Canvas/HelpPanel/Right
frames 1
screenshot {dir}/extras_help_4.png
press Canvas/HelpPanel/Back
frames 2
screenshot {dir}/extras_menu.png
pref set SimpleMode string true
pref set CurrentDifficulty string Easy
play 5
frames 3
press Canvas/StartPanel/StartButton
wait 1
screenshot {dir}/extras_cam_follow.png
press Canvas/GamePlayScreen/CameraButtons/ViewButton
frames 2
screenshot {dir}/extras_cam_high.png
press Canvas/GamePlayScreen/CameraButtons/ViewButton
press Canvas/GamePlayScreen/CameraButtons/ViewButton
frames 2
screenshot {dir}/extras_cam_left.png
press Canvas/GamePlayScreen/CameraButtons/PassengerButton
frames 6
screenshot {dir}/extras_cam_passenger.png
wait 2
press Canvas/GamePlayScreen/CameraButtons/ViewButton
press Canvas/GamePlayScreen/CameraButtons/ViewButton
press Canvas/GamePlayScreen/CameraButtons/ViewButton
press Canvas/GamePlayScreen/CameraButtons/ViewButton
expect CameraControl.index == 0
press Canvas/GamePlayScreen/CameraButtons/CameraModeButton
expect VehicleCameraController.mode == "MouseOrbit"
set VehicleCameraController.m_orbitX 270
set VehicleCameraController.m_orbitY 30
set VehicleCameraController.orbitSettings.distance 18
wait 3
screenshot {dir}/extras_cam_orbit.png
set VehicleCameraController.m_orbitY -20
set VehicleCameraController.orbitSettings.distance 30
wait 3
screenshot {dir}/extras_cam_orbit_low.png
)";

class ExtrasScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto dir = screenshotDir();
    std::string script = kScript;
    for (std::size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, dir.string());
    const auto file = dir / "extras_screens.txt";
    std::ofstream(file) << script;
    const std::string cmd = std::string("BUSDRIVE_RENDER=1 SDL_AUDIODRIVER=dummy ") + BD_GAME_BINARY +
                            " --headless --fresh --script " + file.string() + " > " +
                            (dir / "extras_screens_replies.txt").string() + " 2>&1";
    exitCode = std::system(cmd.c_str());
  }
  static Picture shot(const char* name) {
    Picture p = readPng(screenshotDir() / name);
    EXPECT_FALSE(p.empty()) << name;
    if (!p.empty()) {
      EXPECT_EQ(p.width, 1280);
      EXPECT_EQ(p.height, 720);
    }
    return p;
  }
  static inline int exitCode = -1;
};

TEST_F(ExtrasScreens, TheScriptReachesEveryView) { EXPECT_EQ(exitCode, 0) << "see extras_screens_replies.txt"; }

TEST_F(ExtrasScreens, TheHelpPanelShowsItsPagesOverTheBlurredMenu) {
  const Picture first = shot("extras_help_1.png"), fourth = shot("extras_help_4.png"), menu = shot("extras_menu.png");
  if (first.empty() || fourth.empty() || menu.empty()) return;
  const glm::vec4 navy{0.12f, 0.14f, 0.22f, 1}, gold{1.0f, 0.82f, 0.2f, 1}, blue{0.17f, 0.42f, 0.8f, 1};
  for (const Picture* p : {&first, &fourth}) {
    EXPECT_GT(share(*p, {200, 160, 1080, 200}, navy), 0.6) << "the panel";
    EXPECT_GT(share(*p, {212, 330, 268, 430}, blue), 0.8) << "the left arrow";
    EXPECT_GT(share(*p, {1012, 330, 1068, 430}, blue), 0.8) << "the right arrow";
    EXPECT_GT(share(*p, {500, 225, 780, 255}, gold, 0.12f), 0.05) << "the page's title";
  }
  // The page changed: its title and its text sit elsewhere.
  int differ = 0;
  for (int y = 220; y < 470; ++y)
    for (int x = 300; x < 980; ++x) differ += !near(first.at(x, y), fourth.at(x, y), 0.1f);
  EXPECT_GT(differ, 5000);
  // The main menu's road behind the panel: sharp yellow dashes on the menu itself, smeared by the
  // blur behind the help panel.
  const Region dashes{0, 656, 1280, 664};
  const glm::vec4 dash{0.95f, 0.8f, 0.2f, 1};
  EXPECT_GT(share(menu, dashes, dash), 0.4);
  EXPECT_LT(share(first, dashes, dash), share(menu, dashes, dash) * 0.3);
}

TEST_F(ExtrasScreens, TheFollowViewLooksAtTheBusFromBehind) {
  const Picture p = shot("extras_cam_follow.png");
  if (p.empty()) return;
  EXPECT_GT(share(p, {540, 420, 740, 560}, busPaint), 0.5) << "the back of the bus in the middle";
  EXPECT_LT(share(p, {0, 420, 300, 560}, busPaint), 0.05) << "and only there";
  EXPECT_GT(share(p, {0, 0, 1280, 60}, sky), 0.3) << "the sky above";
}

TEST_F(ExtrasScreens, FixedViewsSitAtTheBusesAnchors) {
  const Picture high = shot("extras_cam_high.png"), left = shot("extras_cam_left.png");
  if (high.empty() || left.empty()) return;
  // High behind: a smaller bus, seen from above, in the middle of the road.
  const double highBus = share(high, {540, 300, 740, 600}, busPaint);
  EXPECT_GT(highBus, 0.15);
  EXPECT_LT(share(high, {540, 420, 740, 560}, busPaint), share(shot("extras_cam_follow.png"), {540, 420, 740, 560}, busPaint));
  // From the left, beside the front and turned back along it: the long side runs off to the right.
  EXPECT_GT(share(left, {660, 318, 1270, 345}, busPaint), 0.25) << "the roof's edge";
  EXPECT_LT(share(left, {0, 318, 600, 345}, busPaint), 0.05);
}

TEST_F(ExtrasScreens, ThePassengerGlanceShowsItsBadge) {
  const Picture p = shot("extras_cam_passenger.png");
  if (p.empty()) return;
  EXPECT_GT(share(p, {540, 180, 780, 216}, [](const glm::vec4& c) { return std::max({c.r, c.g, c.b}) < 0.3f; }), 0.6)
      << "the dark badge";
  EXPECT_GT(share(p, {500, 183, 530, 213}, glm::vec4{1, 0.82f, 0.2f, 1}, 0.15f), 0.2) << "its draining clock";
}

TEST_F(ExtrasScreens, TheOrbitCirclesTheBusAndStaysAboveTheGround) {
  const Picture side = shot("extras_cam_orbit.png"), low = shot("extras_cam_orbit_low.png");
  if (side.empty() || low.empty()) return;
  EXPECT_GT(share(side, {420, 250, 860, 290}, busPaint), 0.6) << "the bus side on, from above: its roof";
  EXPECT_GT(share(side, {420, 350, 860, 370}, busPaint), 0.3) << "and its skirt";
  // Swung down to the orbit's lowest, below the road's level: the camera stays above the ground
  // (from under the road the sky would show through it at the bottom of the picture) and the bus
  // stays in sight, looked at from wherever the camera could stand.
  EXPECT_LT(share(low, {0, 620, 1280, 720}, sky), 0.01);
  EXPECT_GT(share(low, {300, 200, 980, 450}, busPaint), 0.004) << "the bus in sight (at least its outline)";
}

}  // namespace
}  // namespace bd
