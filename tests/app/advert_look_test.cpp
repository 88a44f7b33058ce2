// SPDX-License-Identifier: Apache-2.0
// The simulated adverts in a window look like a promotion of the game, not a grey box: a sky,
// the road and one of the game's buses in the colour of that advert's promotion. The real game
// runs headless with a hidden window (BUSDRIVE_RENDER=1, under a virtual display).
#include <gtest/gtest.h>
#include "../support/picture_checks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  bool load(const fs::path& p) {
    const bd::Picture read = bd::test::readPng(p);
    w = read.width;
    h = read.height;
    px.clear();
    for (std::size_t i = 0; i < read.rgba.size(); i += 4) px.insert(px.end(), &read.rgba[i], &read.rgba[i] + 3);
    return !read.empty();
  }
  // Share of the pixels of a rectangle (1280x720 pixels) within `tol` of a colour.
  double share(int x0, int y0, int x1, int y1, int r, int g, int b, int tol = 30) const {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) {
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
        hits += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
      }
    return all ? static_cast<double>(hits) / all : 0.0;
  }
};

fs::path dir() {
  const char* d = std::getenv("BD_SCREENSHOT_DIR");
  return d ? fs::path(d) : fs::temp_directory_path();
}

fs::path shotOf(const std::string& kind) { return dir() / ("advert_" + kind + ".png"); }

class AdvertLook : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    const fs::path script = dir() / "advert_look.txt";
    std::ofstream(script) << "play 5\n"
                             "until state.advert == \"app-open\" within 3\n"
                             "wait 1\n"
                             "screenshot " << shotOf("app-open").string() << "\n"
                             "until state.advert == \"\" within 6\n"
                             "call KestrelAdsManager.showInterstitialAd\n"
                             "wait 1\n"
                             "screenshot " << shotOf("interstitial").string() << "\n"
                             "until state.advert == \"\" within 6\n"
                             "call KestrelAdsManager.showRewardedVideoAd\n"
                             "wait 1\n"
                             "screenshot " << shotOf("rewarded").string() << "\n";
    const std::string cmd = std::string("BUSDRIVE_RENDER=1 ") + BD_GAME_BINARY + " --headless --fresh --script " +
                            script.string() + " > " + (dir() / "advert_look_replies.txt").string() + " 2>&1";
    exitCode = std::system(cmd.c_str());
  }
  static inline int exitCode = -1;
};

struct BusColour {
  const char* kind;
  int r, g, b;
};

TEST_P(AdvertLook, ShowsTheGamesSkyRoadAndBus) {
  ASSERT_EQ(exitCode, 0) << "see advert_look_replies.txt";
  Picture p;
  ASSERT_TRUE(p.load(shotOf(GetParam())));
  ASSERT_EQ(p.w, 1280);
  ASSERT_EQ(p.h, 720);
  // The first promotion of each kind: the app-open advert's yellow bus, the first
  // interstitial's red one (the garage), the rewarded video's green one.
  static const BusColour buses[] = {{"app-open", 250, 191, 36}, {"interstitial", 219, 51, 43}, {"rewarded", 51, 168, 107}};
  const BusColour* bus = nullptr;
  for (const BusColour& b : buses)
    if (GetParam() == b.kind) bus = &b;
  ASSERT_NE(bus, nullptr);
  EXPECT_GT(p.share(920, 260, 1280, 340, 116, 176, 240), 0.8) << "the sky right of the headline";
  EXPECT_GT(p.share(0, 620, 1280, 670, 54, 56, 64), 0.9) << "the road";
  EXPECT_GT(p.share(660, 452, 1040, 474, bus->r, bus->g, bus->b), 0.9) << "the bus's paint";
  EXPECT_GT(p.share(1190, 30, 1244, 44, 250, 250, 252, 12), 0.5) << "the white close control";
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdvertLook, ::testing::Values("app-open", "interstitial", "rewarded"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
