// SPDX-License-Identifier: Apache-2.0
// The cross-promotion as a player sees it, in a window under a virtual display: the game is
// started against the services server with a campaign and a promotion archive; the main menu's
// promotion button and the end-of-level promotion panel are photographed, and each shows its
// picture whole and undistorted in the game's colours.
#include "net_fixtures.h"
#include "platform/net/picture.h"
#include "../support/picture_checks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace bd::test {
namespace {
namespace fs = std::filesystem;

using Rgb = std::array<unsigned char, 3>;
constexpr Rgb kSky{60, 150, 230}, kSand{240, 140, 20}, kWhite{255, 255, 255};
constexpr Rgb kMagenta{200, 40, 160}, kYellow{255, 220, 40};

glm::vec4 colour(const Rgb& c) { return glm::vec4(c[0], c[1], c[2], 255) / 255.0f; }
glm::vec4 colour(float r, float g, float b) { return {r, g, b, 1.0f}; }
// The game's colours as the scene files give them.
const glm::vec4 kGold = colour(0.98f, 0.76f, 0.14f), kDialog = colour(0.12f, 0.14f, 0.22f);
const glm::vec4 kFrame = colour(0.07f, 0.08f, 0.13f), kGreen = colour(0.19f, 0.63f, 0.33f);
const glm::vec4 kRed = colour(0.78f, 0.24f, 0.22f);

// The campaign's picture is 4:3: sky, a white square in the middle, sand along the bottom.
Bytes campaignPicture() {
  return pngOf(320, 240, [](int x, int y) {
    if (x >= 100 && x < 220 && y >= 60 && y < 180) return kWhite;
    return y >= 180 ? kSand : kSky;
  });
}

// The promotion button's picture is 2:1: magenta with a yellow square in the middle.
Bytes buttonPicture() {
  return pngOf(128, 64, [](int x, int y) { return (x >= 48 && x < 80 && y >= 16 && y < 48) ? kYellow : kMagenta; });
}

void writeServedFolder(const fs::path& served) {
  writeFile(served / "campaigns" / "summer.png", campaignPicture());
  writeFile(served / "promotion" / "org.busdrive.game.zip", zipOf({{"com.kestrel.racer.png", buttonPicture()}}));
  const nlohmann::json campaigns = {{"xpromo_campaigns",
                                     {{{"campaign_name", "summer"},
                                       {"store_url", "https://busdrive.example.org/store/summer"},
                                       {"promoImage_url", "campaigns/summer.png"},
                                       {"buttonText", "Play Summer Racer"}}}}};
  const nlohmann::json document = {
      {"parameters", {{"KVT021_current_campaign", "summer"}, {"KVT021_xpromo_campaigns", campaigns.dump()}}}};
  writeFile(served / "remote_config.json", document.dump());
}

// A first start: the consent question, the welcome gift and the daily calendar are answered as a
// player would, then the menu is photographed; in a level the panel is shown as the finish does.
// A headless run steps frames faster than the wall clock: the waits for what comes over the
// network are long in game time, so a busy machine cannot outrun them.
std::string script(const fs::path& served, const fs::path& menuShot, const fs::path& panelShot) {
  return "remote serve \"" + served.string() + "\"\n" +
         // The menu shows the button only when the archive is on the device as it opens.
         "until CPPluginInitializer.downloadedSuccessfully within 600\n"
         "until state.advert == \"\" within 30\n"
         "press UserConsent/ConsentPanel/Ok\n"
         "until scene == \"MainMenu\" within 30\n"
         "until state.advert == \"\" within 30\n"
         "press Welcome/WelcomeBox/CollectButton\n"
         "frames 3\n"
         "press Calendar/CalendarPanel/CalendarBox/CloseButton\n"
         "until CPPlugin.adButton.active within 600\n"
         "frames 3\n"
         "screenshot " + menuShot.string() + "\n" +
         "play 5 0\n"
         "until XPromotion.isInitiliezed within 600\n"
         "call XPromotion.showPanel\n"
         "frames 2\n"
         "screenshot " + panelShot.string() + "\n";
}

Picture readShot(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const DecodedPicture d = decodePicture(bytes, PictureLimits{64u << 20, 4096, 4096u * 4096u});
  Picture p;
  if (!d.ok) return p;
  p.width = d.width;
  p.height = d.height;
  p.rgba = d.rgba;
  return p;
}

// The length of the run of `c` through (x, y), along a row (dx 1) or a column (dy 1).
int runThrough(const Picture& p, int x, int y, int dx, int dy, const glm::vec4& c) {
  const float tolerance = 24.0f / 255.0f;
  if (!near(p.at(x, y), c, tolerance)) return 0;
  int n = 1;
  for (int i = 1; near(p.at(x + i * dx, y + i * dy), c, tolerance); ++i) ++n;
  for (int i = 1; near(p.at(x - i * dx, y - i * dy), c, tolerance); ++i) ++n;
  return n;
}

bool mostly(const Picture& p, Region r, const glm::vec4& c) {
  return countPixels(p, r, [&](const glm::vec4& v) { return near(v, c, 12.0f / 255.0f); }) >= area(r) * 9 / 10;
}

class PromotionOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path served = freshFolder("promotion-shots-served"), data = freshFolder("promotion-shots-data");
    writeServedFolder(served);
    const fs::path scriptFile = screenshotDir() / "promotion_screenshots.txt";
    std::ofstream(scriptFile) << script(served, screenshotDir() / "promotion_button.png",
                                        screenshotDir() / "promotion_panel.png");
    const std::string command = std::string("BUSDRIVE_RENDER=1 ") + BD_GAME_BINARY + " --headless --fresh --data-dir " +
                                data.string() + " --script " + scriptFile.string() + " > " +
                                (screenshotDir() / "promotion_replies.txt").string() + " 2>&1";
    exitCode = std::system(command.c_str());
    fs::remove_all(served);
    fs::remove_all(data);
  }
  static inline int exitCode = -1;
  // The driver's replies, for a run that failed.
  static std::string replies() {
    std::ifstream in(screenshotDir() / "promotion_replies.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static Picture shot(const char* name) {
    Picture p = readShot(screenshotDir() / name);
    EXPECT_EQ(p.width, 1280) << name;
    EXPECT_EQ(p.height, 720) << name;
    return p;
  }
};

TEST_F(PromotionOnScreen, TheMenuButtonShowsItsPictureWholeInAGoldFrame) {
  ASSERT_EQ(exitCode, 0) << replies();
  const Picture p = shot("promotion_button.png");
  ASSERT_FALSE(p.empty());
  // The button: 172 reference pixels square at the right of the menu's buttons, framed in gold.
  EXPECT_TRUE(mostly(p, {1086, 374, 1254, 378}, kGold));
  EXPECT_TRUE(mostly(p, {1086, 538, 1254, 542}, kGold));
  // The 2:1 picture fills the frame's width and half its height, gold above and below it.
  const int width = runThrough(p, 1100, 425, 1, 0, colour(kMagenta));  // above the yellow square
  const int height = runThrough(p, 1100, 458, 0, 1, colour(kMagenta));
  EXPECT_NEAR(width, 160, 3);
  EXPECT_NEAR(static_cast<double>(width) / height, 2.0, 0.06);
  EXPECT_TRUE(mostly(p, {1092, 384, 1248, 412}, kGold));
  EXPECT_TRUE(near(p.at(1170, 458), colour(kYellow), 24.0f / 255.0f));
}

TEST_F(PromotionOnScreen, ThePanelShowsTheCampaignUndistortedBelowTheBanner) {
  ASSERT_EQ(exitCode, 0) << replies();
  const Picture p = shot("promotion_panel.png");
  ASSERT_FALSE(p.empty());
  // The dialog box in the menus' colour, clear of the top banner (72 pixels).
  EXPECT_TRUE(mostly(p, {164, 200, 196, 560}, kDialog));
  EXPECT_TRUE(mostly(p, {164, 100, 440, 110}, kDialog));
  // The 4:3 picture fills the frame's height, the frame's own colour beside it.
  const int width = runThrough(p, 640, 560, 1, 0, colour(kSand));
  const int height = runThrough(p, 400, 300, 0, 1, colour(kSky)) + runThrough(p, 400, 560, 0, 1, colour(kSand));
  EXPECT_NEAR(height, 400, 3);
  EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.04);
  EXPECT_TRUE(mostly(p, {206, 190, 360, 560}, kFrame));
  EXPECT_TRUE(mostly(p, {920, 190, 1074, 560}, kFrame));
  EXPECT_TRUE(near(p.at(640, 376), colour(kWhite), 24.0f / 255.0f));
  // The gold title, the green play button with its campaign's text in white, the red close.
  EXPECT_GT(countPixels(p, {440, 112, 840, 164}, [](const glm::vec4& v) { return near(v, kGold, 0.1f); }), 1000);
  EXPECT_TRUE(mostly(p, {424, 600, 444, 672}, kGreen));
  EXPECT_GT(countPixels(p, {450, 600, 830, 672}, [](const glm::vec4& v) { return near(v, glm::vec4(1), 0.1f); }), 1500);
  EXPECT_TRUE(mostly(p, {1052, 112, 1062, 122}, kRed));
}

}  // namespace
}  // namespace bd::test
