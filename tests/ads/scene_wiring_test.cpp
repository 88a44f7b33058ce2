// SPDX-License-Identifier: Apache-2.0
// The advert wiring of the start-up and gameplay test scenes, driven as a player would: buttons
// pressed, adverts on screen, the reward of each second-chance button granted once.
#include "ads_fixture.h"

namespace bd::test {
namespace {

// Plays through the advert flow of the gameplay scene from the player's side. A test opens a panel
// or makes a request, the network puts its overlay on screen, simulated time runs the countdown
// down, and the outcome is read from the RewardSink counters or from the overlay's state. The sink
// is looked up after startGameplay, since it belongs to the loaded scene. Whether an advert closes
// by itself depends on the headless setting, which the window test switches off before its
// request.
class SceneWiringTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    startGameplay();
    sink = findObjectOfType<RewardSink>();
  }
  RewardSink* sink = nullptr;
};

TEST_F(SceneWiringTest, TopBannerIsUpInTheGameplayScene) {
  ASSERT_NE(AppOpenAdManager::Instance()->bannerView, nullptr);
  EXPECT_TRUE(AppOpenAdManager::Instance()->bannerView->visibleOnScreen());
  // The strip draws over the game's canvas.
  auto items = UiSystem::get().drawList();
  // The last item in the draw list is painted on top, so finding the strip's label there shows
  // that nothing in the game covers the banner.
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.back().graphic->object().name(), "Label");
  EXPECT_EQ(items.back().graphic->object().parent()->name(), "Strip");
}

struct ButtonCase {
  const char* panel;
  // A pointer to member picks the counter that belongs to the panel, so one test body serves all
  // four rows.
  int RewardSink::*granted;
};

class SecondChanceTest : public SceneWiringTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SecondChanceTest, WatchingTheVideoGrantsThePanelsRewardOnce) {
  const std::string panel = std::string("Canvas/") + GetParam().panel;
  findObject(panel)->setActive(true);
  // The complete panel names its button x2Button, while the other three use WatchVideo.
  const std::string buttonPath = panel + (std::string(GetParam().panel) == "CompletePanel" ? "/x2Button" : "/WatchVideo");
  ASSERT_TRUE(pressPath(buttonPath));
  ASSERT_EQ(ad_networks::showingKind(), "rewarded");
  // The overlay covers the screen: the game's buttons are under it.
  SceneObject* root = FullScreenAdvert::root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getBehaviour<Canvas>()->sortingOrder, kAdvertCanvasOrder);
  EXPECT_EQ(root->findChild("Panel/Title")->getBehaviour<Text>()->text, "Rewarded video");
  EXPECT_EQ(FullScreenAdvert::countdownText()->text, "Reward in 15 s");
  SceneObject* game = findObject(buttonPath);
  // The hit test is made at the centre of the game's own button, yet it must return the overlay's
  // panel. Otherwise a tap could press the button again through the advert.
  EXPECT_EQ(&UiSystem::get().hitTest(uiBoxOf(*game).center())->object(), root->findChild("Panel"));
  // From 15 s the countdown reaches 5 after ten seconds, with no reward so far. A further 5.1 s
  // passes the end, and the reward is granted.
  waitSeconds(10);
  EXPECT_EQ(FullScreenAdvert::countdownText()->text, "Reward in 5 s");
  EXPECT_EQ(sink->*(GetParam().granted), 0);
  waitSeconds(5.1);
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(sink->*(GetParam().granted), 1);
  // The sum over the four counters is also 1, which proves that no other panel's reward was given
  // along with this one.
  EXPECT_EQ(sink->moreTime + sink->respawn + sink->health + sink->doubled, 1);
  EXPECT_TRUE(log::contains("Ad network: showing rewarded video"));
  // The overlay object is removed a frame after the advert has closed.
  frames(1);
  EXPECT_EQ(SceneManager::get().persistentScene()->findByName("Advert Overlay"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Panels, SecondChanceTest,
                         ::testing::Values(ButtonCase{"TimeUpPanel", &RewardSink::moreTime},
                                           ButtonCase{"FallPanel", &RewardSink::respawn},
                                           ButtonCase{"HealthPanel", &RewardSink::health},
                                           ButtonCase{"CompletePanel", &RewardSink::doubled}),
                         [](const auto& info) { return std::string(info.param.panel); });

TEST_F(SceneWiringTest, InterstitialPlaysOnBehindASceneLoad) {
  ASSERT_TRUE(interstitial_rule::request(3));
  load("MainMenu");
  EXPECT_EQ(ad_networks::showingKind(), "interstitial");
  EXPECT_EQ(FullScreenAdvert::root()->findChild("Panel/Title")->getBehaviour<Text>()->text, "Advert");
  // The full five seconds are still left after the load, so the 5.1 s wait below is enough to end
  // the advert.
  EXPECT_EQ(FullScreenAdvert::countdownText()->text, "Advert ends in 5 s");
  waitSeconds(5.1);
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_TRUE(log::contains("KestrelAdsManager --> Callback: InterstitialAdClosedEvent()"));
}

TEST_F(SceneWiringTest, InAWindowThePlayerClosesTheAdvert) {
  Device::setHeadless(false);
  ASSERT_TRUE(interstitial_rule::request(1));
  // Six seconds is past the advert's five, so an advert that closed by itself would be gone by
  // now.
  waitSeconds(6);
  ASSERT_TRUE(FullScreenAdvert::showing());
  EXPECT_EQ(FullScreenAdvert::countdownText()->text, "Tap X to close the advert");
  // A player's tap lands on the close control, the topmost target there.
  Button* close = FullScreenAdvert::closeButton();
  const Vec2 at = uiBoxOf(close->object()).center();
  // Down and up with the same pointer at the same spot make one tap. The advert is gone straight
  // after the release, with no frame in between.
  UiSystem::get().pointerDown(0, at);
  UiSystem::get().pointerUp(0, at);
  EXPECT_FALSE(FullScreenAdvert::showing());
}

}  // namespace
}  // namespace bd::test
