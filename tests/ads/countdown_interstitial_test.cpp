// SPDX-License-Identifier: Apache-2.0
// The in-level advert countdown's interstitial, on a scene holding only the countdown: at most one
// request per scene load, on the first running frame when the remote countdown is 0.
#include "ads_fixture.h"

#include "level/timerscript.h"
#include "remote/remote_config.h"

namespace bd::test {
namespace {

class CountdownInterstitialTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    Registry::get().add<timerscript>("timerscript");
    SceneManager::get().setBuildList({{0, "Start", adsScene("startup.json")},
                                      {7, "GamePlay", adsScene("countdown.json")}});
    startGame();
    ASSERT_TRUE(MediationNetwork::get().isInterstitialReady());
  }
};

TEST_F(CountdownInterstitialTest, CountdownZeroRequestsOnTheFirstRunningFrameOncePerLoad) {
  RemoteConfig::interstitial_countdown = 0;
  for (int loadNumber = 0; loadNumber < 2; ++loadNumber) {
    SCOPED_TRACE(loadNumber);
    load("GamePlay");
    waitSeconds(1);
    EXPECT_FALSE(FullScreenAdvert::showing());  // play has not started
    setAdvertCountdown(true);
    frames(1);
    EXPECT_EQ(ad_networks::showingKind(), "interstitial");
    waitSeconds(AdNetworkSettings::interstitialSeconds() + 1.2);  // closed, the next one loaded
    ASSERT_TRUE(MediationNetwork::get().isInterstitialReady());
    setAdvertCountdown(true);  // play resumes: no second request in this load
    frames(2);
    EXPECT_FALSE(FullScreenAdvert::showing());
  }
  EXPECT_EQ(MediationNetwork::get().shownCount("interstitial"), 2);
}

TEST_F(CountdownInterstitialTest, RemoteCountdownRunsOnlyWhilePlayRuns) {
  RemoteConfig::interstitial_countdown = 3;
  load("GamePlay");
  setAdvertCountdown(true);
  waitSeconds(2);
  setAdvertCountdown(false);  // paused
  waitSeconds(5);
  EXPECT_FALSE(FullScreenAdvert::showing());
  setAdvertCountdown(true);
  waitSeconds(0.9);
  EXPECT_FALSE(FullScreenAdvert::showing());
  waitSeconds(0.2);
  EXPECT_EQ(ad_networks::showingKind(), "interstitial");
}

TEST_F(CountdownInterstitialTest, WithoutThePluginFlagTheCountdownRequestsNothingAndDoesNotRetry) {
  PluginsInitialization::isPluginInitialized = false;
  load("GamePlay");
  setAdvertCountdown(true);
  frames(1);
  EXPECT_FALSE(FullScreenAdvert::showing());
  PluginsInitialization::isPluginInitialized = true;
  setAdvertCountdown(true);
  frames(2);
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(MediationNetwork::get().shownCount("interstitial"), 0);
}

}  // namespace
}  // namespace bd::test
