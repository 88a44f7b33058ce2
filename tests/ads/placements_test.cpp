// SPDX-License-Identifier: Apache-2.0
// The start-up flags, the facade's one-object rule, and the banner, icon and native placements.
#include "ads_fixture.h"

namespace bd::test {
namespace {

// Checks what start-up leaves behind and how the advert placements react to it. Loading the
// start-up scene sets the static plugin flag and creates the facade and its managers, which then
// stay alive across loads. The placement tests change that flag after startGame, because start-up
// itself turns it on, and then load a scene or activate an object so that the placement comes up
// under the new value. Delays are checked by waiting on both sides of the half second.
class PlacementsTest : public AdsTest {};

TEST_F(PlacementsTest, StartUpFlagsAndUnlockedDifficulties) {
  EXPECT_FALSE(PluginsInitialization::isPluginInitialized);
  load("Start");
  EXPECT_TRUE(PluginsInitialization::isPluginInitialized);
  EXPECT_FALSE(PluginsInitialization::isRewarded);
  EXPECT_FALSE(PluginsInitialization::isConsent);
  EXPECT_EQ(SettingsStore::instance().getString("isUnlockedNormal"), "true");
  EXPECT_EQ(SettingsStore::instance().getString("isUnlockedEasy"), "true");
  EXPECT_FALSE(SettingsStore::instance().hasKey("isUnlockedHard"));
  // Every created object writes them again.
  SettingsStore::instance().deleteKey("isUnlockedEasy");
  SceneObject::create("Again")->addBehaviour<PluginsInitialization>();
  EXPECT_EQ(SettingsStore::instance().getString("isUnlockedEasy"), "true");
}

TEST_F(PlacementsTest, OneFacadeLivesAcrossLoads) {
  // Asking for the facade before a scene has loaded yields null and does not create one.
  EXPECT_EQ(AdPlugin::Instance(), nullptr);
  load("Start");
  AdPlugin* facade = AdPlugin::Instance();
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->moreAppsURL, "https://example.org/more-games");
  EXPECT_EQ(facade->rateUsURL, "https://example.org/rate");
  load("GamePlay");
  EXPECT_EQ(AdPlugin::Instance(), facade);
  load("Start");  // the start-up scene again: its copies go
  // The duplicates brought by the reloaded scene need a frame to disappear before the objects are
  // counted.
  frames(1);
  EXPECT_EQ(AdPlugin::Instance(), facade);
  EXPECT_EQ(findObjectsOfType<AdPlugin>(true).size(), 1u);
  EXPECT_EQ(findObjectsOfType<KestrelAdsManager>(true).size(), 1u);
  EXPECT_EQ(findObjectsOfType<AppOpenAdManager>(true).size(), 1u);
  EXPECT_TRUE(facade->IsRewardedVideoAvailable(0));
  EXPECT_TRUE(facade->IsInterstitialAvailable(0));
}

TEST_F(PlacementsTest, FacadeFoundInTheSceneIsRegisteredAndKept) {
  SceneObject* o = SceneObject::create("Hidden facade");
  // An inactive object does not run its start-up step, so the facade cannot register itself. The
  // accessor has to find it and move it to the persistent scene.
  o->setActive(false);
  o->addBehaviour<AdPlugin>();
  AdPlugin* found = AdPlugin::Instance();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->object().scene(), SceneManager::get().persistentScene());
  // Never shown, so it goes without its destroy step: the facade reads as none, not as a dangling one.
  SceneObject::destroy(o);
  frames(1);
  // The raw static pointer is checked as well as the accessor, so a stale address left in the
  // field would be noticed.
  EXPECT_EQ(AdPlugin::instance, nullptr);
  EXPECT_EQ(AdPlugin::Instance(), nullptr);
}

TEST_F(PlacementsTest, FacadeWithoutManagersDoesNothing) {
  SceneObject::create("AdPlugin")->addBehaviour<AdPlugin>();
  AdPlugin* facade = AdPlugin::Instance();
  facade->ShowInterstitial(1);
  facade->ShowRewardedVideo(2);
  facade->ShowBanner(0);
  facade->HideBanner();
  // Two seconds is longer than a load takes, so an advert that was merely late would be caught
  // too.
  waitSeconds(2);
  EXPECT_FALSE(FullScreenAdvert::showing());
  EXPECT_EQ(MediationNetwork::get().interstitialLoadRequests(), 0);
}

TEST_F(PlacementsTest, BannerPlacementShowsOrHidesOnlyWithThePluginFlag) {
  startGame();
  AdPlugin::Instance()->HideBanner();
  struct Case {
    bool flag;
    bool isBanner;
    bool bannerAfter;
  };
  // The rows build on each other and their order matters. The first starts with no banner and must
  // leave it so with the flag off, the second puts one up, and the third needs that banner to
  // prove that isBanner false takes it down.
  for (const Case c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " isBanner " << c.isBanner);
    PluginsInitialization::isPluginInitialized = c.flag;
    SceneObject* o = SceneObject::create("Placement");
    // Kept inactive until isBanner is set, because the placement acts as soon as it becomes
    // active.
    o->setActive(false);
    o->addBehaviour<showBanner>()->isBanner = c.isBanner;
    o->setActive(true);
    EXPECT_EQ(AppOpenAdManager::Instance()->bannerView != nullptr, c.bannerAfter);
    SceneObject::destroyImmediate(o);
  }
}

TEST_F(PlacementsTest, PlaceholdersLogAndAreToldToDisableAfterHalfASecond) {
  startGame();
  PluginsInitialization::isPluginInitialized = false;
  log::clearMemory();
  load("GamePlay");
  // Without the flag the show lines are skipped, yet the pause screen's delayed routine runs.
  EXPECT_FALSE(log::contains("Show Ad Icon 7"));
  findObject("Canvas/PauseScreen")->setActive(true);
  // The two waits bracket the delay: nothing at 0.4 s, then one line for each placeholder at 0.6
  // s.
  waitSeconds(0.4);
  EXPECT_FALSE(log::contains("Disable Ad Icon 7"));
  waitSeconds(0.2);
  EXPECT_EQ(count("Disable Ad Icon 7"), 1u);
  EXPECT_EQ(count("Disable Native Ad 7"), 1u);
  EXPECT_FALSE(findObject("Canvas/IconAd")->getBehaviour<AdPluginIconAd>()->enabled());

  PluginsInitialization::isPluginInitialized = true;
  log::clearMemory();
  load("GamePlay");
  EXPECT_EQ(count("Show Ad Icon 7"), 1u);
  EXPECT_EQ(count("Show Native Ad 7"), 1u);
  // The pause screen stays closed this time. Deactivating the object logs the line at once,
  // without the half-second delay.
  findObject("Canvas/NativeAd")->setActive(false);
  EXPECT_EQ(count("Disable Native Ad 7"), 1u);
}

TEST_F(PlacementsTest, DelayedRoutineWaitsInGameTime) {
  startGame();
  load("GamePlay");
  log::clearMemory();
  // At time scale zero the two seconds below add no game time, so the routine stays pending. Once
  // the scale is back to one, 0.6 s carries it past its half second.
  Runtime::get().setTimeScale(0.0f);
  findObject("Canvas/PauseScreen")->setActive(true);
  waitSeconds(2);
  EXPECT_FALSE(log::contains("Disable Ad Icon"));
  Runtime::get().setTimeScale(1.0f);
  waitSeconds(0.6);
  EXPECT_TRUE(log::contains("Disable Ad Icon 7"));
}

}  // namespace
}  // namespace bd::test
