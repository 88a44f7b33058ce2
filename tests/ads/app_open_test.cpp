// SPDX-License-Identifier: Apache-2.0
// The app-open advert's life and the top banner, seen through the manager's log lines and what
// the network puts on screen.
#include "ads_fixture.h"

#include <atomic>

namespace bd::test {
namespace {

using namespace std::chrono_literals;

// Checks when the app-open advert may appear and how the banner comes and goes. The tests load the
// start scene, move simulated time on by frames, by the advert clock or by app-state reports, and
// then compare log lines, the manager's fields and the network's count of shown adverts. After
// startGame one advert has normally been shown and closed and the next is loaded, so counts there
// begin at 1. Tests that need the first advert pending, on screen or refused load "Start"
// themselves or switch the fill off first.
class AppOpenTest : public AdsTest {
 protected:
  static AppOpenAdManager* manager() { return AppOpenAdManager::Instance(); }
  // Leaves the app and comes back, as the platform reports it.
  static void backAndForth() {
    AppStateNotifier::notify(false);
    // Reports reach the manager only when the main thread runs them, so this frame lets it handle
    // the leaving before the return is sent.
    frames(1);
    AppStateNotifier::notify(true);
    frames(2);
  }
};

TEST_F(AppOpenTest, FirstAdvertIsShownAsSoonAsItHasLoaded) {
  load("Start");
  waitSeconds(0.5);
  EXPECT_FALSE(FullScreenAdvert::showing());
  // Brings the total to 1.1 s: the first load must take longer than 0.5 s and be done by now.
  waitSeconds(0.6);
  EXPECT_EQ(ad_networks::showingKind(), "app-open");
  EXPECT_TRUE(log::contains("Showing AD  for the first time. ID: test-appopen-first"));
  EXPECT_TRUE(manager()->isShowingAd);
  EXPECT_TRUE(log::contains("Recorded ad impression"));
  EXPECT_TRUE(log::contains("Received paid event. (currency: USD, value: 2500"));
  ASSERT_NE(FullScreenAdvert::root(), nullptr);
  EXPECT_EQ(FullScreenAdvert::root()->findChild("Panel/Title")->getBehaviour<Text>()->text, "App-open advert");
  // The fixture runs headless, so the advert closes by itself once its time is up.
  waitSeconds(AdNetworkSettings::appOpenSeconds());
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_TRUE(log::contains("Closed app open ad"));
  EXPECT_FALSE(manager()->isShowingAd);
  waitSeconds(1.1);  // the from-background advert loads
  EXPECT_TRUE(manager()->IsAdAvailable());
  EXPECT_EQ(manager()->lastLoadedAd, "test-appopen-background");
  // Still 1: the background advert has been loaded but not shown.
  EXPECT_EQ(AppOpenNetwork::shownCount(), 1);
}

// `away` is how far the advert clock jumps; `shown` is whether the return must then bring an
// advert up.
struct LifeCase {
  std::chrono::seconds away;
  bool shown;
};

class AppOpenLifeTest : public AppOpenTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(AppOpenLifeTest, ReturnShowsOnlyWithinTheAdvertsLife) {
  startGame();
  ASSERT_TRUE(manager()->IsAdAvailable());
  // Drops the start-up lines, so the counts of exactly 1 below concern this one return.
  log::clearMemory();
  // Moves the advert clock without running frames, so hours pass at once.
  AdClock::advance(GetParam().away);
  backAndForth();
  EXPECT_EQ(count("App State is Background"), 1u);
  EXPECT_EQ(count("App State is Foreground"), 1u);
  EXPECT_EQ(FullScreenAdvert::showing(), GetParam().shown);
  EXPECT_EQ(log::contains("Showing AD Returning from the backgrouund ID: test-appopen-background"), GetParam().shown);
  // The start-up advert counts as 1; a return within the advert's life makes it 2.
  EXPECT_EQ(AppOpenNetwork::shownCount(), GetParam().shown ? 2 : 1);
  // An expired advert stays where it is and is never replaced.
  if (!GetParam().shown) {
    // Well beyond the 1.1 s that suffices for a load elsewhere in these tests, so a replacement
    // would have had time to arrive.
    waitSeconds(3);
    EXPECT_NE(manager()->ad, nullptr);
    EXPECT_FALSE(manager()->IsAdAvailable());
  }
}

// The cases close in on a limit between 3 h 59 min and 4 h 1 min. The minutes to spare outweigh
// the seconds the advert has already aged during startGame.
INSTANTIATE_TEST_SUITE_P(Life, AppOpenLifeTest,
                         ::testing::Values(LifeCase{0s, true}, LifeCase{3h + 59min, true}, LifeCase{4h + 1min, false},
                                           LifeCase{24h, false}));

TEST_F(AppOpenTest, EachReturnUsesTheAdvertLoadedWhenThePreviousOneClosed) {
  startGame();
  for (int round = 0; round < 3; ++round) {
    backAndForth();
    ASSERT_EQ(ad_networks::showingKind(), "app-open") << round;
    waitSeconds(AdNetworkSettings::appOpenSeconds() + 1.2);  // closes, the next one loads
  }
  // One advert at start-up plus three returns. The log line below counts 3, since the first advert
  // is announced with a different text.
  EXPECT_EQ(AppOpenNetwork::shownCount(), 4);
  EXPECT_EQ(count("Showing AD Returning from the backgrouund ID: test-appopen-background"), 3u);
  // One more return shows the advert loaded last; going away and back again as soon as it has
  // closed finds the next one still loading, so nothing is shown.
  backAndForth();
  EXPECT_EQ(AppOpenNetwork::shownCount(), 5);
  waitSeconds(AdNetworkSettings::appOpenSeconds());
  ASSERT_FALSE(FullScreenAdvert::showing());
  backAndForth();
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(AppOpenNetwork::shownCount(), 5);
}

TEST_F(AppOpenTest, NeverShowsWhileOneIsShowing) {
  load("Start");
  // Long enough for the first advert to load and appear, too short for it to close; the assertion
  // below guards that timing.
  waitSeconds(1.2);
  ASSERT_TRUE(manager()->isShowingAd);
  backAndForth();
  EXPECT_TRUE(log::contains("There are no ads loaded"));
  EXPECT_EQ(AppOpenNetwork::shownCount(), 1);
}

TEST_F(AppOpenTest, FailedFirstLoadEndsAppOpenAdvertsForTheRun) {
  AdNetworkSettings::setFill(false);
  load("Start");
  waitSeconds(2);
  EXPECT_TRUE(log::contains("Failed to load the ad. (reason: No fill.)"));
  // With fill restored, an advert could load again, so the silence that follows comes from the
  // missing handler and not from an empty network.
  AdNetworkSettings::setFill(true);
  backAndForth();
  EXPECT_FALSE(log::contains("App State is"));  // the handler was never subscribed
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_TRUE(AppStateNotifier::appStateChanged().empty());
}

TEST_F(AppOpenTest, NetworkReportsComeFromAnotherThreadAndAreCarriedToTheMainThread) {
  startGame();
  // Atomic because the handler adds to it on the notifying thread while the test reads it on the
  // main one.
  std::atomic<int> offMain{0};
  AppStateNotifier::appStateChanged().subscribe(nullptr, "probe", [&](AppState) {
    if (!main_thread::isMainThread()) ++offMain;
  });
  AppStateNotifier::notify(true);
  // Checked before any frame runs: the handlers have already been called, off the main thread,
  // when notify returns.
  EXPECT_EQ(offMain.load(), 1);
  EXPECT_FALSE(log::contains("App State is Foreground"));  // not before the main thread runs it
  frames(1);
  EXPECT_TRUE(log::contains("App State is Foreground"));
  // The probe refers to a local counter, so it must be gone before the test returns.
  AppStateNotifier::appStateChanged().unsubscribe(nullptr, "probe");
}

TEST_F(AppOpenTest, DestroyedManagerIsNeverActedOnByALateAnswer) {
  // Makes the pending answer a failure, which would leave a log line if it still reached the
  // manager.
  AdNetworkSettings::setFill(false);
  load("Start");
  frames(2);  // the start routine has asked for the first advert
  // Destroyed while the request is still out; the wait below then gives the answer time to come
  // in.
  SceneObject::destroyImmediate(&manager()->object());
  EXPECT_EQ(manager(), nullptr);
  waitSeconds(2);
  EXPECT_FALSE(log::contains("Failed to load the ad."));
  EXPECT_FALSE(log::contains("HandleFailedToReceiveAd"));
}

TEST_F(AppOpenTest, BannerIsCreatedOnceAndRecreatedAfterAHide) {
  startGame();
  PluginsInitialization::isPluginInitialized = true;
  EXPECT_EQ(count("HandleAdLoaded event received"), 1u);
  EXPECT_TRUE(log::contains("Ad Height: 72, width: 1280"));
  // Holding this pointer keeps the first view alive after the hide, so a new view cannot reuse its
  // address and the later comparison is reliable.
  std::shared_ptr<BannerView> first = manager()->bannerView;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->visibleOnScreen());
  SceneObject* strip = SceneManager::get().persistentScene()->findByName("Top Banner");
  ASSERT_NE(strip, nullptr);
  EXPECT_FLOAT_EQ(uiBoxOf(*strip->findChild("Strip")).y, 0.0f);
  EXPECT_FLOAT_EQ(uiBoxOf(*strip->findChild("Strip")).w, 1280.0f);

  AdPlugin::Instance()->ShowBanner(0);
  AdPlugin::Instance()->ShowBanner(2);
  // Time enough for a second load to be logged, had either call made a new banner.
  waitSeconds(1.1);
  EXPECT_EQ(manager()->bannerView, first);
  EXPECT_EQ(count("HandleAdLoaded event received"), 1u);

  AdPlugin::Instance()->HideBanner();
  frames(1);
  EXPECT_EQ(manager()->bannerView, nullptr);
  EXPECT_EQ(SceneManager::get().persistentScene()->findByName("Top Banner"), nullptr);
  AdPlugin::Instance()->ShowBanner(0);
  ASSERT_NE(manager()->bannerView, nullptr);
  EXPECT_NE(manager()->bannerView, first);
  waitSeconds(1.1);
  EXPECT_EQ(count("HandleAdLoaded event received"), 2u);
  EXPECT_NE(SceneManager::get().persistentScene()->findByName("Top Banner"), nullptr);
}

TEST_F(AppOpenTest, FailedBannerStaysUntilHidden) {
  // Off before the start scene loads, so the banner's first request is refused.
  AdNetworkSettings::setFill(false);
  startGame();
  EXPECT_TRUE(log::contains("HandleFailedToReceiveAd event received with message: No fill."));
  AdNetworkSettings::setFill(true);
  std::shared_ptr<BannerView> failed = manager()->bannerView;
  // Fill is back on, yet a show keeps the failed view and requests nothing; only the hide further
  // down clears the way for a new one.
  manager()->showBannerAd();
  waitSeconds(1.1);
  EXPECT_EQ(manager()->bannerView, failed);
  EXPECT_FALSE(log::contains("HandleAdLoaded event received"));
  manager()->hideBannerAd();
  manager()->showBannerAd();
  waitSeconds(1.1);
  EXPECT_TRUE(log::contains("HandleAdLoaded event received"));
}

}  // namespace
}  // namespace bd::test
