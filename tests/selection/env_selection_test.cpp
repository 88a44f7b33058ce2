// SPDX-License-Identifier: Apache-2.0
// The "EnvSelection" scene: a difficulty first (Hard after one video), then an environment card
// (open, or opened by videos, or by progress once another video is watched).
#include "selection_fixture.h"

#include "menus/difficulty_selection.h"
#include "menus/env_selection.h"
#include "platform/ads/mediation_network.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

namespace bd::test {
namespace {

// isYellow compares with exact equality, so these components must match the tint the scene applies
// to the last digit.
const Color kYellow{1.0f, 0.92f, 0.016f, 1.0f};

// Each test starts in a freshly opened scene and drives it by object path through the base
// fixture, reading results from the screen, the settings store and the EnvData cards.
class EnvScreen : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the check here keeps the
    // scene from being opened on a broken fixture.
    if (HasFatalFailure()) return;
    open("EnvSelection");
  }
  // The component has to be found while it is still disabled, since it becomes active only once a
  // difficulty is chosen; the tests read it in both states.
  static EnvSelection& places() { return *findObjectOfType<EnvSelection>(true); }
  // The tests use index 1 for Dusk and 2 for Night, the same numbers that Current_Env stores. The
  // index is not checked here.
  static EnvData& card(int i) { return places().envData[static_cast<std::size_t>(i)]; }
  static std::string cardPath(const char* name) { return std::string("Canvas/Places/") + name; }
  static bool nextUsable() { return buttonOf("Canvas/Next").interactable; }
  static SettingsStore& prefs() { return SettingsStore::instance(); }
  static void chooseDifficulty(const char* name) { ASSERT_TRUE(press(std::string("Canvas/Difficulty/") + name)); }
  // Waits for a loaded video before the press and for its close after it, so the count, prize and
  // unlock can be checked as soon as this returns.
  static void watchCardVideo(const char* name) {
    untilVideoReady();
    ASSERT_TRUE(press(cardPath(name) + "/AdsButton"));
    untilAdvertClosed();
  }
  static void closeUnlockDialog() { places().CloseUnlockDialog(); }
  static bool isYellow(const std::string& path) { return imageOf(path).color == kYellow; }
};

TEST_F(EnvScreen, APlaceTappedBeforeADifficultyAsksForTheDifficultyFirst) {
  EXPECT_FALSE(places().isActiveAndEnabled());
  ASSERT_TRUE(press(cardPath("Day")));
  EXPECT_TRUE(shown("Canvas/NoDifficulty"));
  // -1 means that no place is selected: the early tap was answered with a notice and not
  // remembered.
  EXPECT_EQ(places().selectedId(), -1);
  EXPECT_FALSE(nextUsable());
}

TEST_F(EnvScreen, ChoosingADifficultyMarksOnlyItAndOpensThePlaces) {
  // Normal comes twice with Easy between, so the mark must also leave a choice and return to it,
  // not just appear on first use.
  for (const char* name : {"Normal", "Easy", "Normal"}) {
    SCOPED_TRACE(name);
    chooseDifficulty(name);
    EXPECT_EQ(prefs().getString("CurrentDifficulty"), name);
    EXPECT_EQ(prefs().getInt("DifficultySelected"), 1);
    for (const char* other : {"Easy", "Normal", "Hard"})
      EXPECT_EQ(shown(std::string("Canvas/Difficulty/") + other + "/Mark"), std::string(other) == name) << other;
    EXPECT_TRUE(isYellow(std::string("Canvas/Difficulty/") + name + "/Mark"));
  }
  EXPECT_TRUE(places().isActiveAndEnabled());
  ASSERT_TRUE(press(cardPath("Day")));
  EXPECT_FALSE(shown("Canvas/NoDifficulty"));
  EXPECT_EQ(DataStorage::Current_Env(), 0);
  EXPECT_TRUE(nextUsable());
  ASSERT_TRUE(press("Canvas/Next"));
  EXPECT_EQ(sceneIndex(), 6);
}

TEST_F(EnvScreen, ALockedHardWithoutNetworkShowsTheNoVideoPanelAndWaitsForNothing) {
  Device::overrideNetwork(false);
  untilVideoReady();
  // The count is taken before the press, so an equal count afterwards proves that the refused
  // request left no close handler behind for a later advert to call.
  const std::size_t closeHandlers = MediationNetwork::get().onRewardedVideoAdClosedEvent.count();
  chooseDifficulty("Hard");
  EXPECT_TRUE(shown("Canvas/NoVideo"));
  EXPECT_EQ(logCount("NoAD"), 1);
  EXPECT_EQ(MediationNetwork::get().onRewardedVideoAdClosedEvent.count(), closeHandlers);
  EXPECT_EQ(videosShown(), 0);
  EXPECT_FALSE(places().isActiveAndEnabled());
}

TEST_F(EnvScreen, OneVideoOpensHardForGoodYetItMustStillBeChosen) {
  // Easy is stored beforehand so that opening Hard and choosing Hard can be told apart: the video
  // must leave this value alone, and only the second press replaces it.
  prefs().setString("CurrentDifficulty", "Easy");
  untilVideoReady();
  chooseDifficulty("Hard");
  EXPECT_EQ(logCount("ShowAd"), 1);
  untilAdvertClosed();
  EXPECT_EQ(prefs().getString("isUnlockedHard"), "true");
  EXPECT_TRUE(isYellow("Canvas/Difficulty/Hard"));
  EXPECT_FALSE(shown("Canvas/Difficulty/Hard/Video"));
  EXPECT_EQ(prefs().getString("CurrentDifficulty"), "Easy") << "opened, not chosen";
  EXPECT_EQ(prefs().getInt("DifficultySelected"), 0);
  chooseDifficulty("Hard");
  EXPECT_EQ(prefs().getString("CurrentDifficulty"), "Hard");
  // The next visit starts with Hard open and tinted.
  open("EnvSelection");
  EXPECT_TRUE(isYellow("Canvas/Difficulty/Hard"));
  EXPECT_FALSE(shown("Canvas/Difficulty/Hard/Video"));
  // Choosing Hard above was a choice for that visit. Opening the scene again leaves the unlock in
  // place but requires a new choice of difficulty.
  EXPECT_EQ(prefs().getInt("DifficultySelected"), 0);
}

TEST_F(EnvScreen, AHardVideoClosedEarlyKeepsHardLocked) {
  untilVideoReady();
  nextVideosCloseEarly();
  chooseDifficulty("Hard");
  untilAdvertClosed();
  EXPECT_NE(prefs().getString("isUnlockedHard"), "true");
  EXPECT_TRUE(shown("Canvas/Difficulty/Hard/Video"));
}

TEST_F(EnvScreen, ALockedPlaceCanBeChosenButNotDrivenAndASecondTapDoesNothing) {
  // Storing 0 first gives a known value, so the check after tapping the locked Dusk would notice
  // if its index 1 had been written.
  DataStorage::Current_Env(0);
  chooseDifficulty("Easy");
  ASSERT_TRUE(press(cardPath("Dusk")));
  EXPECT_TRUE(shown(cardPath("Dusk") + "/Lock"));
  EXPECT_TRUE(shown(cardPath("Dusk") + "/Glow"));
  EXPECT_FALSE(nextUsable());
  EXPECT_EQ(DataStorage::Current_Env(), 0) << "a locked place leaves the stored one";
  ASSERT_TRUE(press(cardPath("Dusk")));
  // The second tap must not toggle the choice off; the card stays selected until another one is
  // tapped.
  EXPECT_TRUE(card(1).selected());
  // Another place takes the choice over.
  ASSERT_TRUE(press(cardPath("Day")));
  EXPECT_FALSE(shown(cardPath("Dusk") + "/Lock"));
  EXPECT_FALSE(card(1).selected());
  EXPECT_TRUE(nextUsable());
}

TEST_F(EnvScreen, VideosForAPlaceCountPayTheirPrizesAndUnlockIt) {
  // Dusk: 2 videos, prizes 50 and 100; Space: 4 videos or level 7, prizes 50, 50, 100, 200.
  struct Step {
    // Names the card in object paths. The unlock check in the loop reads card(1), so the rows are
    // all for Dusk.
    const char* card;
    int cashAfter;
    bool unlocked;
    const char* label;
  };
  chooseDifficulty("Normal");
  // The prizes add up as 0 + 50 = 50, then 50 + 100 = 150. The third video finds no prize left, so
  // the cash stays at 150 while the label still counts on to 3/2.
  const Step steps[] = {{"Dusk", 50, false, "Unlock AD 1/2"}, {"Dusk", 150, true, "Unlock AD 2/2"},
                        {"Dusk", 150, true, "Unlock AD 3/2"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.label);
    // Closing the dialog before each video makes the later check speak of that video alone, not of
    // a dialog left open by the step before.
    closeUnlockDialog();
    watchCardVideo(s.card);
    EXPECT_EQ(DataStorage::Cash(), s.cashAfter);
    EXPECT_EQ(card(1).IsUnlocked(), s.unlocked);
    EXPECT_EQ(textOf(cardPath(s.card) + "/AdsButton"), s.label);
    // Every video for a place that can be unlocked shows the unlock dialog again.
    EXPECT_EQ(shown("Canvas/UnlockDialog"), s.unlocked);
  }
  EXPECT_EQ(prefs().getInt("EnvDusk"), 1);
  EXPECT_EQ(prefs().getInt("EnvDuskAdsCount"), 3);
}

TEST_F(EnvScreen, ProgressOpensAPlaceOnlyWithTheNextVideoWatchedForIt) {
  // The level is already reached here, yet the card stays locked: meeting the condition takes
  // effect when a video for that card is counted.
  DataStorage::Level(3);  // Night opens at simple level 4 ("Level" 3)
  chooseDifficulty("Easy");
  EXPECT_FALSE(card(2).IsUnlocked());
  ASSERT_TRUE(press(cardPath("Night")));
  EXPECT_FALSE(nextUsable());
  watchCardVideo("Night");
  EXPECT_TRUE(card(2).IsUnlocked());
  EXPECT_TRUE(shown("Canvas/UnlockDialog"));
  EXPECT_FALSE(card(2).selected()) << "the card is let go after its video";
  ASSERT_TRUE(press("Canvas/UnlockDialog/Ok"));
  // The card was deselected after its video, so it takes this fresh tap to store the place and
  // enable Next.
  ASSERT_TRUE(press(cardPath("Night")));
  EXPECT_TRUE(nextUsable());
  EXPECT_EQ(DataStorage::Current_Env(), 2);
}

TEST_F(EnvScreen, PrizesStopAtTheEndOfTheListAndAPlaceWithoutOneNeverPays) {
  struct Case {
    std::vector<int> prizes;
    int watched;  // videos already counted
    int paid;
  };
  // The prize is taken at the stored count minus one. With 1 watched before, the stored count is 2
  // and the second prize, 100, is paid; with 2 watched it is 3, past the end of a list of two, and
  // nothing is paid. The empty list covers a place without prizes.
  const std::vector<Case> cases = {{{50, 100}, 0, 50}, {{50, 100}, 1, 100}, {{50, 100}, 2, 0}, {{}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watched);
    EnvData& dusk = card(1);
    dusk.cashPrizeByAdWatch = c.prizes;
    // AddCashPrize expects the current video to be in the count already, hence the one added to
    // the videos watched before.
    prefs().setInt("EnvDuskAdsCount", c.watched + 1);  // the video just counted
    // Cash goes back to zero for each case, so the balance afterwards is the prize itself and not
    // a running sum.
    DataStorage::Cash(0);
    dusk.AddCashPrize();
    EXPECT_EQ(DataStorage::Cash(), c.paid);
  }
}

TEST_F(EnvScreen, BackGoesToTheGarage) {
  ASSERT_TRUE(press("Canvas/Back"));
  EXPECT_EQ(sceneName(), "Selection");
}

}  // namespace
}  // namespace bd::test
