// SPDX-License-Identifier: Apache-2.0
// The front door's screens as a player sees them: the game runs headless with a renderer under a
// virtual display, a script walks the screens and takes a screenshot of each, and each picture is
// checked for the colours of its panels, buttons and the keyboard focus frame. The PNGs stay in
// the build folder to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION

#include "../support/picture_checks.h"

namespace bd {
namespace {

using test::Region;
using test::around;
using test::mean;
using test::screenshotDir;

// Expected colours as red, green, blue and alpha from 0 to 1, the same scale that mean() results
// are compared on.
const glm::vec4 kGreen{0.19f, 0.63f, 0.33f, 1};
const glm::vec4 kGrey{0.42f, 0.45f, 0.52f, 1};
const glm::vec4 kRed{0.78f, 0.24f, 0.22f, 1};
const glm::vec4 kGold{0.98f, 0.76f, 0.14f, 1};
const glm::vec4 kNavy{0.12f, 0.14f, 0.22f, 1};
const glm::vec4 kBlue{0.17f, 0.42f, 0.8f, 1};
const glm::vec4 kFocus{1.0f, 0.82f, 0.1f, 1};
const glm::vec4 kBackground{0.1f, 0.18f, 0.34f, 1};

// On the 0 to 1 scale this is about 13 steps of an 8-bit channel.
constexpr float kTolerance = 0.05f;

using test::readPng;

// The screens, in the order the script reaches them, with the name of each picture.
const char* kScript = R"(device date 2024-06-01
ads fill off
frames 2
screenshot {dir}/menu_consent.png
press UserConsent/ConsentPanel/Ok
until scene == "MainMenu" within 2
frames 2
screenshot {dir}/menu_welcome.png
press Welcome/WelcomeBox/CollectButton
frames 1
screenshot {dir}/menu_calendar.png
press Calendar/CalendarPanel/CalendarBox/ClaimButton
frames 1
screenshot {dir}/menu_calendar_claimed.png
press Calendar/CalendarPanel/CalendarBox/CloseButton
frames 1
screenshot {dir}/menu_main.png
key DownArrow
screenshot {dir}/menu_main_focus.png
press Canvas/MainMenuPanal/SettingsButton
frames 1
screenshot {dir}/menu_settings.png
press Canvas/SettingsPanal/Back
press Canvas/MainMenuPanal/ExitButton
frames 1
screenshot {dir}/menu_exit.png
pref set SimpleMode string true
pref set CurrentDifficulty string Easy
scene 6
screenshot {dir}/menu_loading.png
)";

// One run of the game serves the whole suite: the script takes all the pictures first, and the
// tests then only read them, so their order doesn't matter.
class ScreensTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = screenshotDir() / "menus";
    // The exit code is kept and checked in shot(), so each test that needs a picture reports a
    // failed script itself.
    exitCode = test::runScreenshotScript(BD_GAME_BINARY, dir, "screens.txt", kScript);
  }
  // These checks don't stop the test, so the picture comes back even when it is empty. By then the
  // test has already failed, as a width of 0 is not 1280, and callers return on empty() before
  // they sample any pixels.
  static Picture shot(const char* name) {
    EXPECT_EQ(exitCode, 0) << "the script failed: see " << (dir / "replies.txt");
    Picture p = readPng(dir / name);
    EXPECT_EQ(p.width, 1280) << name;
    EXPECT_EQ(p.height, 720) << name;
    return p;
  }
  // The colour in the middle of a control (reference pixels; the window is 1280 x 720).
  static void expectColour(const Picture& p, int x, int y, const glm::vec4& want, const char* what, int half = 3) {
    const glm::vec4 got = mean(p, around({static_cast<float>(x), static_cast<float>(y)}, half));
    EXPECT_TRUE(test::near(got, want, kTolerance))
        << what << " at " << x << "," << y << ": " << got.r << " " << got.g << " " << got.b;
  }
  static inline std::filesystem::path dir;
  // Starts as a failure value, so shot() can't pass before the script has run.
  static inline int exitCode = -1;
};

TEST_F(ScreensTest, TheConsentQuestionShowsOkAndNo) {
  const Picture p = shot("menu_consent.png");
  if (p.empty()) return;
  expectColour(p, 420, 470, kGreen, "Ok");
  expectColour(p, 860, 470, kGrey, "No");
  expectColour(p, 300, 180, kNavy, "the question's panel");
}

TEST_F(ScreensTest, TheWelcomeAndTheCalendarComeOnTopOfTheMenu) {
  const Picture welcome = shot("menu_welcome.png");
  if (welcome.empty()) return;
  expectColour(welcome, 520, 450, kGreen, "the collect button");
  expectColour(welcome, 290, 200, kNavy, "the welcome panel");

  const Picture calendar = shot("menu_calendar.png");
  if (calendar.empty()) return;
  expectColour(calendar, 205, 290, kGold, "day 1's today mark");
  expectColour(calendar, 250, 570, kGreen, "the claim button");
  expectColour(calendar, 1020, 570, kGrey, "the close button");

  // The point at 205,290 is sampled before and after the claim: it must turn from the gold mark to
  // the claimed green.
  const Picture claimed = shot("menu_calendar_claimed.png");
  if (claimed.empty()) return;
  // Nine tenths green over one tenth panel navy, as a mark of 0.9 opacity would give: red is 0.9 *
  // 0.1 + 0.1 * 0.12 = 0.102, green 0.392 and blue 0.22.
  expectColour(claimed, 205, 290, glm::vec4(0.1f, 0.42f, 0.22f, 1) * 0.9f + kNavy * 0.1f, "day 1 claimed");
  expectColour(claimed, 500, 570, kGold, "the double button");
}

TEST_F(ScreensTest, TheMainMenuShowsItsButtonsAndTheKeyboardFocus) {
  const Picture p = shot("menu_main.png");
  if (p.empty()) return;
  expectColour(p, 460, 250, kGreen, "Play");
  expectColour(p, 260, 390, kBlue, "Settings");
  expectColour(p, 800, 390, kGold, "Daily reward");
  expectColour(p, 1020, 490, kRed, "Exit");
  expectColour(p, 60, 300, kBackground, "the background");
  // Play's top edge is at 278 - 58 = 220, so y 213 lies 7 pixels above it, inside the frame's band
  // of 4 to 9. The small half of 1 keeps the sample within that thin band. The same point is
  // sampled again after the key, so the two pictures prove that the key brings the frame.
  const glm::vec4 noFrame = mean(p, around({640, 213}, 1));  // where the frame would be
  EXPECT_FALSE(test::near(noFrame, kFocus, kTolerance)) << "no focus frame before a key";

  const Picture focused = shot("menu_main_focus.png");
  if (focused.empty()) return;
  // The frame sits 4 to 9 pixels outside the play button (420 x 116 about 640, 278).
  expectColour(focused, 640, 213, kFocus, "the focus frame above Play", 1);
  // The left edge is at 640 - 210 = 430, so x 423 is again 7 pixels outside.
  expectColour(focused, 423, 278, kFocus, "the focus frame left of Play", 1);
  expectColour(focused, 460, 250, kGreen, "Play inside the frame");
}

TEST_F(ScreensTest, SettingsAndTheExitQuestionReplaceTheMainPanel) {
  const Picture settings = shot("menu_settings.png");
  if (settings.empty()) return;
  expectColour(settings, 520, 160, kGreen, "the music slider's fill");
  // Both slider samples lie at y 160, so the fill has to end somewhere between x 520 and x 990.
  expectColour(settings, 990, 160, glm::vec4(0.2f, 0.24f, 0.34f, 1), "the music slider's empty part");
  expectColour(settings, 478, 292, kGreen, "the input in use");
  expectColour(settings, 672, 292, kGrey, "another input");
  expectColour(settings, 560, 650, kGrey, "Back");

  const Picture exit = shot("menu_exit.png");
  if (exit.empty()) return;
  expectColour(exit, 400, 430, kRed, "Quit");
  expectColour(exit, 880, 430, kGrey, "Cancel");
  // This is the point where the main menu's picture shows Play's green, so navy here proves that
  // the panel has replaced the button.
  expectColour(exit, 460, 250, kNavy, "the exit panel where Play was");
}

// The script takes this picture straight after the scene command, with no frames command between
// them, which is why the bar is expected to be empty still.
TEST_F(ScreensTest, TheLoadingScreenStartsWithAnEmptyBar) {
  const Picture p = shot("menu_loading.png");
  if (p.empty()) return;
  expectColour(p, 300, 480, glm::vec4(0.06f, 0.08f, 0.14f, 1), "the empty bar");
  expectColour(p, 600, 335, kGold, "the bus");
}

}  // namespace
}  // namespace bd
