// SPDX-License-Identifier: Apache-2.0
// The rewarded-video request in both forms, as a player sees it on the gameplay test scene.
#include "ads_fixture.h"

namespace bd::test {
namespace {

class RewardedRequestTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    startGameplay();
    sink = findObjectOfType<RewardSink>();
    screen = findObjectOfType<CompletionScreen>();
    ASSERT_NE(sink, nullptr);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(MediationNetwork::get().isRewardedVideoAvailable());
    log::clearMemory();
  }
  RewardedVideo* timeUpButton() {
    SceneObject* panel = findObject("Canvas/TimeUpPanel");
    panel->setActive(true);
    return findObject("Canvas/TimeUpPanel/WatchVideo")->getBehaviour<RewardedVideo>();
  }
  // Lets a shown rewarded video run to its end; headless, it then closes by itself.
  void watchToTheEnd() { waitSeconds(AdNetworkSettings::rewardedSeconds() + 0.1); }

  RewardSink* sink = nullptr;
  CompletionScreen* screen = nullptr;
};

struct OrderCase {
  RewardEventOrder order;
  int handlerPairGrants;  // the time-up button's reward after one finished video
  int completionGrants;   // a completion-event screen waiting at the same time
};

class RewardedOrderTest : public RewardedRequestTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RewardedOrderTest, FinishedVideoGrantsByForm) {
  AdNetworkSettings::setRewardOrder(GetParam().order);
  screen->WatchVideo();  // waits on the completion event; the network has no second video now
  timeUpButton();
  ASSERT_TRUE(pressPath("Canvas/TimeUpPanel/WatchVideo"));
  EXPECT_EQ(ad_networks::showingKind(), "rewarded");
  watchToTheEnd();
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(sink->moreTime, GetParam().handlerPairGrants);
  EXPECT_EQ(screen->cash, 1000 * GetParam().completionGrants);
  EXPECT_EQ(count("Reward Given"), static_cast<std::size_t>(GetParam().handlerPairGrants));
  // Whatever came first removed both of the button's subscriptions.
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdClosedEvent.count(), 1u);  // the manager's own
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdRewardedEvent.count(), 1u);
  EXPECT_EQ(SettingsStore::instance().getInt("RewardVideoAward"), 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, RewardedOrderTest,
                         ::testing::Values(OrderCase{RewardEventOrder::RewardThenClose, 1, 1},
                                           OrderCase{RewardEventOrder::CloseThenReward, 0, 1},
                                           OrderCase{RewardEventOrder::CloseOnly, 0, 0}),
                         [](const auto& info) {
                           std::string n = AdNetworkSettings::rewardOrderName(info.param.order);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

TEST_F(RewardedRequestTest, ClosingBeforeTheEndGrantsNothingInEitherForm) {
  Device::setHeadless(false);  // a player in a window taps close
  screen->WatchVideo();
  timeUpButton()->showRewardedVideo();
  waitSeconds(3);
  EXPECT_EQ(FullScreenAdvert::secondsLeft(), 12);
  ASSERT_TRUE(tapClose());
  frames(2);
  EXPECT_EQ(sink->moreTime, 0);
  EXPECT_EQ(screen->cash, 0);
  EXPECT_EQ(count("RewardedVideoAdRewardedEvent"), 0u);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: RewardedVideoAdClosedEvent()"), 1u);
  // The completion-event handler keeps waiting; the button's pair is gone.
  EXPECT_EQ(KestrelAdsManager::OnRewardedAdCompletedEvent.count(), 1u);
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdRewardedEvent.count(), 1u);
}

TEST_F(RewardedRequestTest, ClosingAfterTheEndInAWindowGrantsOnTheTap) {
  Device::setHeadless(false);
  RewardedVideo* button = timeUpButton();
  button->showRewardedVideo();
  watchToTheEnd();
  ASSERT_TRUE(FullScreenAdvert::showing());  // nobody closes it in a window but the player
  EXPECT_TRUE(FullScreenAdvert::finished());
  EXPECT_EQ(sink->moreTime, 0);
  ASSERT_TRUE(tapClose());
  EXPECT_EQ(sink->moreTime, 1);
  EXPECT_TRUE(button->rewarded());
}

TEST_F(RewardedRequestTest, PressedTwiceSubscribesTwiceAndGrantsOnce) {
  RewardedVideo* button = timeUpButton();
  button->showRewardedVideo();
  button->showRewardedVideo();  // the video is up: only the manager's log line, a second pair
  EXPECT_EQ(count("KestrelAdsManager --> showRewardedVideoAdBrisk() no rewarded available"), 1u);
  EXPECT_EQ(count("Show Video Press"), 2u);
  auto& rewardedEvent = MediationNetwork::get().onRewardedVideoAdRewardedEvent;
  EXPECT_EQ(rewardedEvent.count(), 3u);  // the manager's and the button's two
  watchToTheEnd();
  EXPECT_EQ(sink->moreTime, 1);
  EXPECT_EQ(count("Reward Given"), 1u);
  EXPECT_EQ(rewardedEvent.count(), 1u);
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdClosedEvent.count(), 1u);
}

TEST_F(RewardedRequestTest, WaitingCompletionHandlerIsGrantedByALaterVideoOfAnotherScreen) {
  Device::setHeadless(false);
  screen->WatchVideo();
  waitSeconds(1);
  ASSERT_TRUE(tapClose());  // closed early: nothing for anyone
  EXPECT_EQ(screen->cash, 0);
  waitSeconds(1.5);  // the manager loads the next rewarded video on close
  ASSERT_TRUE(MediationNetwork::get().isRewardedVideoAvailable());
  Device::setHeadless(true);
  findObject("Canvas/HealthPanel")->setActive(true);
  ASSERT_TRUE(pressPath("Canvas/HealthPanel/WatchVideo"));
  watchToTheEnd();
  EXPECT_EQ(sink->health, 1);
  EXPECT_EQ(screen->cash, 1000);
  EXPECT_TRUE(KestrelAdsManager::OnRewardedAdCompletedEvent.empty());  // it removed itself
}

TEST_F(RewardedRequestTest, RequesterDestroyedWhilePendingIsNeverActedOn) {
  screen->WatchVideo();
  timeUpButton()->showRewardedVideo();
  EXPECT_TRUE(FullScreenAdvert::showing());
  load("MainMenu");  // the player leaves; the video plays on behind
  EXPECT_TRUE(FullScreenAdvert::showing());
  watchToTheEnd();
  EXPECT_EQ(count("KestrelAdsManager --> Callback: RewardedVideoAdRewardedEvent() placement: "), 1u);
  EXPECT_EQ(count("Reward Given"), 0u);
  // The dead subscriptions were dropped, the managers' own remain.
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdRewardedEvent.count(), 1u);
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdClosedEvent.count(), 1u);
  EXPECT_TRUE(KestrelAdsManager::OnRewardedAdCompletedEvent.empty());
}

TEST_F(RewardedRequestTest, NoNetworkShowsTheNoticeAndSendsNoRequest) {
  Device::overrideNetwork(false);
  RewardedVideo* button = timeUpButton();
  EXPECT_FALSE(findObject("Canvas/TimeUpPanel/NoVideo")->activeSelf());
  button->showRewardedVideo();
  EXPECT_TRUE(findObject("Canvas/TimeUpPanel/NoVideo")->activeSelf());
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(count("Show Video Press"), 0u);
  EXPECT_FALSE(SettingsStore::instance().hasKey("RewardVideoAward"));
  // Shown again, the panel hides its notice.
  findObject("Canvas/TimeUpPanel")->setActive(false);
  findObject("Canvas/TimeUpPanel")->setActive(true);
  EXPECT_FALSE(findObject("Canvas/TimeUpPanel/NoVideo")->activeSelf());
}

TEST_F(RewardedRequestTest, PluginFlagOffEndsSilentlyAfterTheLogLine) {
  PluginsInitialization::isPluginInitialized = false;
  timeUpButton()->showRewardedVideo();
  EXPECT_EQ(count("Show Video Press"), 1u);
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_FALSE(SettingsStore::instance().hasKey("RewardVideoAward"));
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdRewardedEvent.count(), 1u);
}

TEST_F(RewardedRequestTest, NoVideoAvailableLeavesThePairWaitingForTheNextVideo) {
  AdNetworkSettings::setFill(false);
  RewardedVideo* first = timeUpButton();
  first->showRewardedVideo();
  watchToTheEnd();
  first->showRewardedVideo();  // the one video was used up and nothing filled since
  EXPECT_EQ(count("KestrelAdsManager --> showRewardedVideoAdBrisk() no rewarded available"), 1u);
  EXPECT_EQ(sink->moreTime, 1);
  // Its pair stays subscribed: a later video of another button reaches it too.
  AdNetworkSettings::setFill(true);
  MediationNetwork::get().loadRewardedVideo();
  waitSeconds(1.1);
  findObject("Canvas/FallPanel")->setActive(true);
  ASSERT_TRUE(pressPath("Canvas/FallPanel/WatchVideo"));
  watchToTheEnd();
  EXPECT_EQ(sink->respawn, 1);
  // The waiting request had cleared its mark, so it is granted again by the other video.
  EXPECT_EQ(sink->moreTime, 2);
  EXPECT_EQ(count("Reward Given"), 3u);
}

TEST_F(RewardedRequestTest, CashRewardGrantsEveryTimeTheKeyReadsTwo) {
  RewardedVideo* button = timeUpButton();
  button->givecashreward();  // key missing: reads 1
  EXPECT_EQ(sink->moreTime, 0);
  button->showRewardedVideo1();  // no video shown, only the key
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(SettingsStore::instance().getInt("RewardVideoAward"), 2);
  button->givecashreward();
  button->givecashreward();
  EXPECT_EQ(sink->moreTime, 2);
  EXPECT_EQ(count("Reward Given"), 2u);
  SettingsStore::instance().setInt("RewardVideoAward", 1);  // a level-unlock request
  button->givecashreward();
  EXPECT_EQ(sink->moreTime, 2);
}

}  // namespace
}  // namespace bd::test
