// SPDX-License-Identifier: Apache-2.0
// The mediation manager's start, its requests and the interstitial rule, seen through its log
// lines and what the network puts on screen.
#include "ads_fixture.h"

namespace bd::test {
namespace {

// Drives the advert manager and the network beneath it through simulated time, then reads the
// result from request counters, callback log lines and the overlay on screen. A test brings the
// game up with load or startGame, asks for an advert through the manager or through
// interstitial_rule, and waits long enough for the advert to end and its callbacks to arrive. The
// fixture holds a reference to the one network object, so counters read through it run on from
// start-up. Settings such as fill must therefore be in place before startGame, because the first
// loads go out while the game starts.
class MediationManagerTest : public AdsTest {
 protected:
  MediationNetwork& net = MediationNetwork::get();
};

TEST_F(MediationManagerTest, StartsTheNetworkWithTheSceneKeyAndLaunchesTheTestSuite) {
  load("Start");
  frames(1);
  EXPECT_TRUE(log::contains("Kestrel Technnologu --> Start() init with key test-app-key"));
  EXPECT_EQ(net.metaData("is_test_suite"), "enable");
  EXPECT_EQ(net.appKey(), "test-app-key");
  EXPECT_EQ(net.adQualityKey(), "test-app-key");
  EXPECT_EQ(net.interstitialLoadRequests(), 1);  // at once, before the network is up
  EXPECT_EQ(net.testSuiteLaunches(), 0);
  // Start-up takes about a second, so 1.1 s is just past it. The early interstitial request is
  // then joined by a second one, and the first rewarded request goes out.
  waitSeconds(1.1);
  EXPECT_TRUE(net.initialized());
  EXPECT_EQ(net.testSuiteLaunches(), 1);
  EXPECT_EQ(net.interstitialLoadRequests(), 2);
  EXPECT_EQ(net.rewardedLoadRequests(), 1);
  // Two interstitial requests have been counted by now, yet a single ready callback is expected.
  EXPECT_EQ(count("KestrelAdsManager --> Callback: InterstitialAdReadyEvent()"), 1u);
  // The rewarded video was asked for once the network was up, so its availability needs one more
  // load time after that.
  waitSeconds(1.1);
  EXPECT_TRUE(log::contains("KestrelAdsManager --> Callback: RewardedVideoAvailabilityChangedEvent() available:True"));
  EXPECT_TRUE(KestrelAdsManager::instance->_isRewardedAvailable);
  EXPECT_TRUE(net.isInterstitialReady());
  // Living in the persistent scene is what lets the manager outlast scene loads.
  EXPECT_EQ(KestrelAdsManager::instance->object().scene(), SceneManager::get().persistentScene());
}

TEST_F(MediationManagerTest, ASecondManagerHandsOnItsKeyAndGoes) {
  startGame();
  KestrelAdsManager* first = KestrelAdsManager::instance;
  SceneObject* copy = SceneObject::create("KestrelAdsManager (2)");
  // Adding a behaviour to an active object runs its start-up step at once. The copy stays inactive
  // until its key is set, so that the step sees "other-key".
  copy->setActive(false);
  copy->addBehaviour<KestrelAdsManager>()->AdsKey = "other-key";
  copy->setActive(true);
  // The surplus object is gone only after a frame has passed.
  frames(1);
  EXPECT_EQ(KestrelAdsManager::appKey, "other-key");
  EXPECT_EQ(KestrelAdsManager::instance, first);
  EXPECT_EQ(findObject("KestrelAdsManager (2)"), nullptr);
  EXPECT_EQ(net.initCount(), 1);  // the network it started keeps running
  EXPECT_EQ(count("Kestrel Technnologu --> Start() init with key"), 1u);
  // The first manager must still be able to show adverts after the copy has changed the shared
  // key.
  first->showInterstitialAd();
  EXPECT_EQ(ad_networks::showingKind(), "interstitial");
}

TEST_F(MediationManagerTest, InterstitialRuleFollowsThePluginFlag) {
  startGame();
  struct Case {
    bool flag;
    bool logWhenOff;
    bool reachesFacade;
    std::size_t notInitialisedLines;
  };
  // The rows are silent refusal, refusal with one log line, and a shown advert. For {false, true,
  // false, 1} the request returns false, nothing is on screen and the "not initilized" line
  // appears once. The row that shows must stay last: the log is cleared at the top of the loop, so
  // a later row would wipe the closed callback counted after it.
  for (const Case c : {Case{false, false, false, 0}, Case{false, true, false, 1}, Case{true, true, true, 0}}) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " log " << c.logWhenOff);
    log::clearMemory();
    PluginsInitialization::isPluginInitialized = c.flag;
    ASSERT_TRUE(net.isInterstitialReady());
    EXPECT_EQ(interstitial_rule::request(1, c.logWhenOff), c.reachesFacade);
    EXPECT_EQ(FullScreenAdvert::showing(), c.reachesFacade);
    EXPECT_EQ(count("Plugin not initilized..."), c.notInitialisedLines);
    // The first part lets the advert run out and the extra 1.2 s covers the next load, which the
    // readiness check at the top of the loop relies on.
    waitSeconds(AdNetworkSettings::interstitialSeconds() + 1.2);  // closes, the next one loads
  }
  EXPECT_EQ(net.shownCount("interstitial"), 1);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: InterstitialAdClosedEvent()"), 1u);
}

TEST_F(MediationManagerTest, EveryTriggerShowsWithNoCapWhileTheNetworkKeepsUp) {
  startGame();
  for (int i = 0; i < 3; ++i) {
    // The readiness of the next advert is the one limit here. The wait at the end of the loop
    // gives the network time to refill, so three requests in a row give three adverts.
    ASSERT_TRUE(interstitial_rule::request(3));
    EXPECT_EQ(ad_networks::showingKind(), "interstitial");
    waitSeconds(AdNetworkSettings::interstitialSeconds() + 1.2);
  }
  EXPECT_EQ(net.shownCount("interstitial"), 3);
  EXPECT_EQ(count("Ad network: showing interstitial advert"), 3u);
}

TEST_F(MediationManagerTest, InterstitialNotReadyOnlyStartsALoad) {
  // Fill is turned off before the game starts, so that the loads made during start-up fail and no
  // interstitial is in stock.
  AdNetworkSettings::setFill(false);
  startGame();
  EXPECT_EQ(count("KestrelAdsManager --> Callback: InterstitialAdLoadFailedEvent()"), 1u);
  // Start-up has already made requests, so the check below compares against this baseline and not
  // against a fixed number.
  const int loads = net.interstitialLoadRequests();
  ASSERT_FALSE(net.isInterstitialReady());
  AdNetworkSettings::setFill(true);
  // The result is true although nothing is shown: it says that the request got past the plugin
  // flag, not that an advert appeared.
  EXPECT_TRUE(interstitial_rule::request(1));
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(net.interstitialLoadRequests(), loads + 1);
  // Taken after the request, so that whatever the request itself logged stays out of the
  // comparison. The exact list below then fails on a single extra line, such as one for a shown
  // advert.
  const std::size_t linesBefore = log::lineCount();
  waitSeconds(1.1);
  EXPECT_TRUE(net.isInterstitialReady());
  EXPECT_FALSE(FullScreenAdvert::showing());  // nothing is shown later on its own
  EXPECT_EQ(log::linesSince(linesBefore), std::vector<std::string>{"KestrelAdsManager --> Callback: InterstitialAdReadyEvent()"});
  EXPECT_TRUE(interstitial_rule::request(1));
  EXPECT_TRUE(FullScreenAdvert::showing());
}

TEST_F(MediationManagerTest, RewardedEventWithNoSubscriberOnlyLogs) {
  startGame();
  KestrelAdsManager::instance->showRewardedVideoAd();
  // Past the end of the video the advert closes without a tap, so both the ended and closed
  // callbacks have been logged when the counts are read.
  waitSeconds(AdNetworkSettings::rewardedSeconds() + 0.1);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: RewardedVideoAdRewardedEvent() placement: DefaultRewardedVideo"), 1u);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: RewardedVideoAdEndedEvent()"), 1u);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: RewardedVideoAdClosedEvent()"), 1u);
  EXPECT_EQ(count("Reward Given"), 0u);
}

TEST_F(MediationManagerTest, CompletionEventRunsEveryListedSubscriberOnceAndSurvivesConcurrentChanges) {
  startGame();
  SceneObject* a = SceneObject::create("A");
  SceneObject* b = SceneObject::create("B");
  auto* first = a->addBehaviour<CompletionScreen>();
  auto* second = b->addBehaviour<CompletionScreen>();
  first->WatchVideo();
  second->WatchVideo();  // no second video: it only waits
  // Subscribing and unsubscribing from other threads while the list is in use stays whole.
  std::vector<std::thread> threads;
  // Four threads make 200 subscribe and unsubscribe pairs each, 800 in all, under the same owner
  // and name. A lost or doubled entry would leave the count at something other than the two
  // screens.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i) {
        KestrelAdsManager::OnRewardedAdCompletedEvent.subscribe(nullptr, "probe", [] {});
        KestrelAdsManager::OnRewardedAdCompletedEvent.unsubscribe(nullptr, "probe");
      }
    });
  // The count is read after the join, when no probe can still be in the list.
  for (auto& t : threads) t.join();
  EXPECT_EQ(KestrelAdsManager::OnRewardedAdCompletedEvent.count(), 2u);
  // With the close reported first, the completion event must still reach both screens, since it
  // does not depend on the close arriving last.
  AdNetworkSettings::setRewardOrder(RewardEventOrder::CloseThenReward);
  waitSeconds(AdNetworkSettings::rewardedSeconds() + 0.1);
  EXPECT_EQ(first->cash, 1000);
  EXPECT_EQ(second->cash, 1000);
  EXPECT_TRUE(KestrelAdsManager::OnRewardedAdCompletedEvent.empty());
}

TEST_F(MediationManagerTest, LoadFailuresAreLoggedAndNotRetried) {
  AdNetworkSettings::setFill(false);
  startGame();
  // Five seconds is several load times, so a repeated request from the game would show up in the
  // counts.
  waitSeconds(5);
  EXPECT_EQ(count("KestrelAdsManager --> Callback: InterstitialAdLoadFailedEvent()"), 1u);
  EXPECT_EQ(count("RewardedVideoAvailabilityChangedEvent() available:False"), 1u);
  EXPECT_EQ(net.rewardedLoadRequests(), 1);
  KestrelAdsManager::instance->showRewardedVideoAd();
  EXPECT_TRUE(log::contains("KestrelAdsManager --> showRewardedVideoAdBrisk() no rewarded available"));
  EXPECT_FALSE(FullScreenAdvert::showing());
}

TEST_F(MediationManagerTest, AfterAFailedLoadTheNetworkKeepsLoadingRewardedVideosOnItsOwn) {
  // No fill for two minutes: the network tries again by itself, and says nothing new meanwhile.
  AdNetworkSettings::setFill(false);
  startGame();
  waitSeconds(120);
  EXPECT_EQ(count("RewardedVideoAvailabilityChangedEvent() available:False"), 1u);
  EXPECT_EQ(count("available:True"), 0u);
  EXPECT_EQ(net.rewardedLoadRequests(), 1) << "the game asked once";
  // Fill comes back: within one back-off a video is loaded and the game told.
  AdNetworkSettings::setFill(true);
  // Fill may return just after a failed try, so the wait covers one whole back-off, the load
  // itself and half a second of margin.
  waitSeconds(MediationNetwork::kRewardedRetrySeconds + AdNetworkSettings::latency() + 0.5);
  EXPECT_TRUE(net.isRewardedVideoAvailable());
  EXPECT_EQ(count("RewardedVideoAvailabilityChangedEvent() available:True"), 1u);
  // The network's own retries are not counted as requests, so the number stays at the single one
  // the game made.
  EXPECT_EQ(net.rewardedLoadRequests(), 1);
  KestrelAdsManager::instance->showRewardedVideoAd();
  EXPECT_EQ(net.showingKind(), "rewarded");
}

TEST_F(MediationManagerTest, PauseStateReachesTheNetwork) {
  startGame();
  Runtime::get().appPause(true);
  EXPECT_TRUE(net.applicationPaused());
  Runtime::get().appPause(false);
  EXPECT_FALSE(net.applicationPaused());
}

TEST_F(MediationManagerTest, BottomBannerLoadsThenDisplaysAndIsDestroyed) {
  startGame();
  KestrelAdsManager* m = KestrelAdsManager::instance;
  m->showBannerAd();
  waitSeconds(1.1);
  EXPECT_TRUE(m->_isBannerAvailable);
  EXPECT_TRUE(log::contains("KestrelAdsManager --> Callback: BannerAdLoadedEvent()"));
  EXPECT_TRUE(net.bannerShown());
  m->hideBannerAd();
  EXPECT_FALSE(net.bannerShown());
  // No wait follows this call: hiding keeps the loaded banner, so it can be shown again at once.
  // Destroying it also clears the availability flag.
  m->showBannerAd();
  EXPECT_TRUE(net.bannerShown());
  m->destroyBannerAd();
  EXPECT_FALSE(m->_isBannerAvailable);
  EXPECT_FALSE(net.bannerShown());
}

}  // namespace
}  // namespace bd::test
