// SPDX-License-Identifier: Apache-2.0
// The mode-selection screen: the stairs mode opens for cash, for videos or by progress; choosing a
// mode hands it on; one video pays once.
#include "selection_fixture.h"

#include "ads/kestrel_ads_manager.h"
#include "platform/ads/mediation_network.h"
#include "menus/mode_selection.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

namespace bd::test {
namespace {

// Starts each test on a loaded mode-selection scene. Tests act either through the buttons or by
// calling the screen's handlers directly, and then read the stored values that the screen changed.
class ModeScreen : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // screen would be opened on a half-built world.
    if (HasFatalFailure()) return;
    open("ModeSelection");
  }
  static ModeSelection& screen() { return *findObjectOfType<ModeSelection>(); }
  static bool stairsButtonUsable() { return buttonOf("Canvas/StairsMode").interactable; }
  static int adsWatched() { return SettingsStore::instance().getInt("numberOfAdsWatched"); }
  // Callers open the lock dialog first. The helper returns only after the advert has closed and
  // one more frame has run, so any payment can be checked straight away.
  static void watchUnlockVideo() {
    untilVideoReady();
    ASSERT_TRUE(press("Canvas/LockDialuge/AdUnlock"));
    untilAdvertClosed();
  }
  void openLockDialog() { ASSERT_TRUE(press("Canvas/StairsLock")); }
};

TEST_F(ModeScreen, FirstRunShowsTheStairsModeLockedWithItsVideoCount) {
  EXPECT_FALSE(stairsButtonUsable());
  EXPECT_TRUE(shown("Canvas/StairsLock"));
  openLockDialog();
  EXPECT_FALSE(shown("Canvas/LockDialuge/CashUnlock")) << "0 cash cannot pay 2000";
  EXPECT_EQ(textOf("Canvas/LockDialuge/AdUnlock"), "Unlock AD 0/2");
  // The chosen mode is the one that cannot be pressed; its glow shows.
  EXPECT_FALSE(buttonOf("Canvas/SimpleMode").interactable);
  EXPECT_TRUE(shown("Canvas/Glow 0"));
  EXPECT_FALSE(shown("Canvas/Glow 1"));
}

TEST_F(ModeScreen, PayingForTheStairsModeNeedsTheWholePrice) {
  struct Case {
    int cash;
    int cashAfter;
    int opened;
  };
  // The price is 2000: the exact sum leaves 0, one short leaves 1999 untouched and the mode shut,
  // and 5000 leaves 3000. Each round clears the stored flag first, since the purchase before it
  // may have set it.
  for (const Case c : {Case{2000, 0, 1}, Case{1999, 1999, 0}, Case{5000, 3000, 1}}) {
    SCOPED_TRACE(c.cash);
    DataStorage::Mode2Availability(0);
    DataStorage::Cash(c.cash);
    frames(1);  // the cash watch redraws the screen
    // The handler is called directly because the cash button is hidden at 1999; this way the
    // handler's own price check is exercised too.
    screen().OnClickUnlockByCash();
    EXPECT_EQ(DataStorage::Cash(), c.cashAfter);
    EXPECT_EQ(DataStorage::Mode2Availability(), c.opened);
    frames(1);
    EXPECT_EQ(stairsButtonUsable(), c.opened == 1) << "the button opens on the next frame";
    EXPECT_EQ(shown("Canvas/StairsLock"), c.opened == 0);
  }
}

TEST_F(ModeScreen, TheCashControlShowsExactlyWhenAffordable) {
  DataStorage::Cash(1999);
  frames(1);
  openLockDialog();
  EXPECT_FALSE(shown("Canvas/LockDialuge/CashUnlock"));
  DataStorage::Cash(2000);
  frames(1);  // a redraw also closes the dialog
  openLockDialog();
  EXPECT_TRUE(shown("Canvas/LockDialuge/CashUnlock"));
}

TEST_F(ModeScreen, TwoVideosOpenTheStairsModeAndPayTwentyEach) {
  openLockDialog();
  watchUnlockVideo();
  EXPECT_EQ(adsWatched(), 1);
  EXPECT_FALSE(stairsButtonUsable());
  // The dialog is opened again for the second video; its label then counts the view already
  // stored, 1 of 2.
  openLockDialog();
  EXPECT_EQ(textOf("Canvas/LockDialuge/AdUnlock"), "Unlock AD 1/2");
  watchUnlockVideo();
  frames(1);
  EXPECT_EQ(adsWatched(), 2);
  // Two payments of 20 make 40, far below the price of 2000, so the mode cannot have opened
  // through cash.
  EXPECT_EQ(DataStorage::Cash(), 40);
  EXPECT_EQ(DataStorage::Mode2Availability(), 0) << "videos open the mode without the stored flag";
  EXPECT_TRUE(stairsButtonUsable());
  EXPECT_FALSE(shown("Canvas/StairsLock"));
}

TEST_F(ModeScreen, ChoosingAModeStoresItForTheGameplayAndMovesOn) {
  struct Case {
    int mode;
    const char* simple;
  };
  for (const Case c : {Case{1, "false"}, Case{0, "true"}}) {
    SCOPED_TRACE(c.mode);
    DataStorage::Mode2Availability(1);
    open("ModeSelection");
    // The button of the chosen mode cannot be pressed, so the opposite mode is stored and the
    // screen redrawn before the tap. For case 1 the current mode becomes 0, which leaves the
    // stairs button usable.
    DataStorage::CurrentMode(1 - c.mode);  // the other mode was chosen last time
    screen().RefreshData();
    ASSERT_TRUE(press(c.mode == 0 ? "Canvas/SimpleMode" : "Canvas/StairsMode"));
    EXPECT_EQ(SettingsStore::instance().getString("SimpleMode"), c.simple);
    EXPECT_EQ(DataStorage::CurrentMode(), c.mode);
    EXPECT_EQ(sceneName(), "LevelSelection");
  }
}

TEST_F(ModeScreen, NextHandsOnTheModeShownAsChosenEvenIfNoModeWasEverTapped) {
  // A first run: the simple mode is chosen already and its button cannot be pressed. Without a
  // stored "SimpleMode" the level would get no time at all.
  ASSERT_FALSE(SettingsStore::instance().hasKey("SimpleMode"));
  ASSERT_TRUE(press("Canvas/Next"));
  EXPECT_EQ(SettingsStore::instance().getString("SimpleMode"), "true");
  EXPECT_EQ(sceneName(), "LevelSelection");
}

TEST_F(ModeScreen, BackGoesToTheMainMenu) {
  ASSERT_TRUE(press("Canvas/Back"));
  EXPECT_EQ(sceneIndex(), 1);
}

TEST_F(ModeScreen, OneUnlockVideoPaysOnceHoweverOftenItWasAskedFor) {
  untilVideoReady();
  openLockDialog();
  screen().OnClickUnlockByAd();
  screen().OnClickUnlockByAd();  // a second tap before the video pays
  // One subscriber after two requests means the second tap added no handler. With two, the single
  // video would count two views and pay 40 instead of 1 and 20. The count of 0 at the end shows
  // that the handler is removed once paid.
  EXPECT_EQ(KestrelAdsManager::OnRewardedAdCompletedEvent.count(), 1u);
  untilAdvertClosed();
  EXPECT_EQ(adsWatched(), 1);
  EXPECT_EQ(DataStorage::Cash(), 20);
  EXPECT_EQ(KestrelAdsManager::OnRewardedAdCompletedEvent.count(), 0u);
}

TEST_F(ModeScreen, AnUnlockVideoClosedEarlyIsNotPaidByALaterFreeCashVideo) {
  untilVideoReady();
  nextVideosCloseEarly();
  openLockDialog();
  watchUnlockVideo();
  EXPECT_EQ(adsWatched(), 0);
  // With the reward reported before the close, a handler left behind by the first video would
  // still be listening when this one pays. It would show up as 1020 cash and one counted view.
  AdNetworkSettings::setRewardOrder(RewardEventOrder::RewardThenClose);
  untilVideoReady();
  ASSERT_TRUE(press("Canvas/FreeCash"));
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Cash(), 1000) << "the free-cash video pays only the free cash";
  EXPECT_EQ(adsWatched(), 0);
}

TEST_F(ModeScreen, ARequestThatOpenedNoVideoIsNotPaidByTheVideoOnScreen) {
  untilVideoReady();
  KestrelAdsManager::instance->showRewardedVideoAd();  // another control's video is playing
  screen().freecashclick();                           // nothing can open now
  // The refused request must leave no subscriber, or the video already playing would pay the free
  // cash when it completes.
  EXPECT_EQ(KestrelAdsManager::OnRewardedAdCompletedEvent.count(), 0u);
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Cash(), 0);
}

}  // namespace
}  // namespace bd::test
