// SPDX-License-Identifier: Apache-2.0
// The level-selection screen: numbering of both modes, the strip's marks, stars and scroll, the
// locked dialog, the video unlock of the next level, and the levels still to come.
#include "selection_fixture.h"

#include "ads/kestrel_ads_manager.h"
#include "ads/plugins_initialization.h"
#include "menus/level_selection.h"
#include "platform/core/scene.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"

#include <algorithm>

#include <vector>

namespace bd::test {
namespace {

// The path of a level button by selection index (0-9 simple, 10-14 stairs).
std::string levelPath(int i) {
  const int view = i < 10 ? 0 : 1;
  const int number = i < 10 ? i + 1 : i - 9;
  return "Canvas/Levels/LevelsView" + std::to_string(view) + "/Viewport/Content/Level " + std::to_string(number);
}
std::string contentPath(int view) { return "Canvas/Levels/LevelsView" + std::to_string(view) + "/Viewport/Content"; }

class LevelScreen : public SelectionTest {
 protected:
  // Opens the screen in a mode; the levels listed in `comingSoon` (level indices) have no track yet.
  void openIn(int mode, std::vector<int> comingSoon = {}) {
    DataStorage::CurrentMode(mode);
    SceneManager::get().loadScene("LevelSelection");
    frames(1);  // loaded, set up before its first frame
    ASSERT_EQ(sceneName(), "LevelSelection");
    screen().comingSoon = std::move(comingSoon);
    screen().showComingSoonMarks();
    frames(1);  // its first frame: the strip is drawn
  }
  static LevelSelection& screen() { return *findObjectOfType<LevelSelection>(); }
  static float contentX(int view) { return object(contentPath(view)).getBehaviour<UiRect>()->anchoredPosition.x; }
  static std::string starSprite(int i, int k) {
    const Image& img = imageOf(levelPath(i) + "/Stars/Star " + std::to_string(k + 1));
    return img.sprite ? img.sprite->name : "";
  }
  static void expectMarks(int i, bool lock, bool glow, bool reward) {
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_EQ(shown(levelPath(i) + "/Lock"), lock);
    EXPECT_EQ(shown(levelPath(i) + "/Glow"), glow);
    EXPECT_EQ(shown(levelPath(i) + "/Reward"), reward);
  }
};

TEST_F(LevelScreen, TheStripMarksTheUnlockedTheNextAndTheLockedLevels) {
  struct Case {
    int mode, progress;
    int first, last;     // the view's selection indices
    float shift;         // how far the strip moved left, reference pixels
  };
  for (const Case c : {Case{0, 0, 0, 9, 0}, Case{0, 4, 0, 9, 4 * 282.0f}, Case{0, 9, 0, 9, 2538},
                       Case{1, 0, 10, 14, 0}, Case{1, 2, 10, 14, 564}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " progress " + std::to_string(c.progress));
    if (c.mode == 0) DataStorage::Level(c.progress);
    else DataStorage::Level2(c.progress);
    openIn(c.mode);  // a fresh load: the strip starts where the scene places it
    const float placed = 92.0f;
    EXPECT_FLOAT_EQ(contentX(c.mode), placed - c.shift);
    const int range = c.first + c.progress;
    EXPECT_EQ(screen().levelRange(), range);
    EXPECT_EQ(screen().currentLevel(), range);
    for (int i = c.first; i <= c.last; ++i)
      expectMarks(i, /*lock*/ i > range + 1, /*glow*/ i == range, /*reward*/ i == range + 1);
    EXPECT_TRUE(shown("Canvas/Levels/LevelsView" + std::to_string(c.mode)));
    EXPECT_FALSE(shown("Canvas/Levels/LevelsView" + std::to_string(1 - c.mode)));
  }
}

TEST_F(LevelScreen, StarsUseTheSpritesTheOtherWayRoundInTheStairsMode) {
  struct Case {
    int mode, selection, level, stored;
    std::vector<std::string> sprites;  // stars_sprites[0] is "stars", [1] is "white"
  };
  const std::vector<Case> cases = {
      {0, 0, 5, 3, {"white", "white", "white"}}, {0, 1, 6, 0, {"stars", "stars", "stars"}},
      {0, 2, 7, 2, {"white", "white", "stars"}}, {1, 10, 0, 3, {"stars", "stars", "stars"}},
      {1, 11, 1, 0, {"white", "white", "white"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("selection " + std::to_string(c.selection));
    DataStorage::Stars(c.level, c.stored);
    openIn(c.mode);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(starSprite(c.selection, k), c.sprites[static_cast<std::size_t>(k)]);
  }
}

TEST_F(LevelScreen, AnUnlockedLevelHandsItsLevelIndexToTheGameplayAndStartsAtOnce) {
  struct Case {
    int mode, progress, tapped, handed;
    const char* logLine;
  };
  for (const Case c : {Case{0, 3, 3, 8, "8  Level4"}, Case{0, 3, 0, 5, "5  Level1"}, Case{1, 2, 12, 2, "2  Level3"},
                       Case{1, 4, 10, 0, "0  Level1"}}) {
    SCOPED_TRACE("tap " + std::to_string(c.tapped));
    if (c.mode == 0) DataStorage::Level(c.progress);
    else DataStorage::Level2(c.progress);
    openIn(c.mode);
    ASSERT_TRUE(press(levelPath(c.tapped)));
    EXPECT_EQ(DataStorage::current_level, c.handed);
    EXPECT_EQ(logCount(c.logLine), 1);
    EXPECT_EQ(sceneName(), "Selection");
  }
}

TEST_F(LevelScreen, ALevelTwoBeyondTheUnlockedOnesShowsTheLockedDialogUntilCancel) {
  openIn(0);
  ASSERT_TRUE(press(levelPath(2)));
  EXPECT_TRUE(shown("Canvas/LevelLocked"));
  EXPECT_FALSE(shown("Canvas/Levels"));
  EXPECT_EQ(sceneName(), "LevelSelection");
  ASSERT_TRUE(press("Canvas/LevelLocked/Ok"));
  EXPECT_FALSE(shown("Canvas/LevelLocked"));
  EXPECT_FALSE(shown("Canvas/VideoUnlock"));
  EXPECT_TRUE(shown("Canvas/Levels"));
}

TEST_F(LevelScreen, AVideoUnlocksTheMarkedLevelAndSelectsItWithoutStartingIt) {
  openIn(0);
  untilVideoReady();
  buttonOf("Canvas/Play").interactable = false;
  ASSERT_TRUE(press(levelPath(1)));
  EXPECT_EQ(DataStorage::Level(), 0) << "nothing before the video pays";
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Level(), 1);
  EXPECT_EQ(screen().levelRange(), 1);
  expectMarks(0, false, false, false);
  expectMarks(1, false, true, false);
  expectMarks(2, false, false, true);
  EXPECT_TRUE(buttonOf("Canvas/Play").interactable);
  EXPECT_TRUE(PluginsInitialization::isRewarded);
  EXPECT_EQ(sceneName(), "LevelSelection");
  EXPECT_EQ(SettingsStore::instance().getInt("RewardVideoAward"), 1);
}

TEST_F(LevelScreen, UnlockingTheLastLevelOfAViewMarksNoFurtherLevel) {
  struct Case {
    int mode, progress, last;
  };
  for (const Case c : {Case{0, 8, 9}, Case{1, 3, 14}}) {
    SCOPED_TRACE(c.mode);
    if (c.mode == 0) DataStorage::Level(c.progress);
    else DataStorage::Level2(c.progress);
    openIn(c.mode);
    untilVideoReady();
    ASSERT_TRUE(press(levelPath(c.last)));
    untilAdvertClosed();
    EXPECT_EQ(c.mode == 0 ? DataStorage::Level() : DataStorage::Level2(), c.progress + 1);
    expectMarks(c.last, false, true, false);
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(shown(levelPath(i) + "/Reward")) << i;
  }
}

TEST_F(LevelScreen, OnlyTheVideoTheScreenAskedForUnlocksALevelAndOnlyOne) {
  openIn(0);
  untilVideoReady();
  // Another control's video, while the screen listens for rewarded videos.
  KestrelAdsManager::instance->showRewardedVideoAd();
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Level(), 0);
  // Repeated taps on the marked level before its video pays.
  untilVideoReady();
  screen().LevelSelect(1);
  screen().LevelSelect(1);
  EXPECT_EQ(videosShown(), 2);
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Level(), 1);
  // A video closed early unlocks nothing, and leaves nothing for the next video to pay.
  nextVideosCloseEarly();
  untilVideoReady();
  screen().LevelSelect(2);
  untilAdvertClosed();
  AdNetworkSettings::setRewardOrder(RewardEventOrder::RewardThenClose);
  untilVideoReady();
  KestrelAdsManager::instance->showRewardedVideoAd();
  untilAdvertClosed();
  EXPECT_EQ(DataStorage::Level(), 1);
}

TEST_F(LevelScreen, LevelsStillToComeCarryTheirMarkAndIgnoreTaps) {
  // Every track is built today; a designer adding levels lists the ones still to come.
  const std::vector<int> stillToCome = {1, 2, 7, 8, 9, 10, 11, 12, 13, 14};
  openIn(0, stillToCome);
  const std::vector<int>& soon = screen().comingSoon;
  for (int i = 0; i < 15; ++i) {
    const bool listed = std::find(soon.begin(), soon.end(), LevelSelection::levelIndexOf(i)) != soon.end();
    EXPECT_EQ(object(levelPath(i) + "/ComingSoon").activeSelf(), listed) << i;
  }
  // Level index 7 (simple level 3) is still to come: neither the dialog nor a video, nor a start.
  DataStorage::Level(2);
  openIn(0, stillToCome);
  ASSERT_TRUE(screen().isComingSoon(2));
  ASSERT_TRUE(press(levelPath(2)));
  ASSERT_TRUE(press("Canvas/Play"));
  EXPECT_EQ(sceneName(), "LevelSelection");
  untilVideoReady();
  ASSERT_TRUE(press(levelPath(3)));  // the marked next level, still to come too
  ASSERT_TRUE(press(levelPath(5)));  // far beyond
  EXPECT_EQ(videosShown(), 0);
  EXPECT_FALSE(shown("Canvas/LevelLocked"));
  // A level that is built plays as before.
  ASSERT_TRUE(press(levelPath(1)));
  EXPECT_EQ(DataStorage::current_level, 6);
  EXPECT_EQ(sceneName(), "Selection");
}

TEST_F(LevelScreen, ThePagerMovesTheStripByWholeLevelsWithinItsEnds) {
  DataStorage::Level(9);
  openIn(0);
  const float home = 92.0f;
  EXPECT_FLOAT_EQ(contentX(0), home - 9 * 282.0f);
  ASSERT_TRUE(press("Canvas/Levels/LevelsView0/Later"));
  EXPECT_FLOAT_EQ(contentX(0), home - 9 * 282.0f) << "the last level is the furthest the strip goes";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(press("Canvas/Levels/LevelsView0/Earlier"));
  EXPECT_FLOAT_EQ(contentX(0), home);
  ASSERT_TRUE(press("Canvas/Levels/LevelsView0/Earlier"));
  EXPECT_FLOAT_EQ(contentX(0), home);
}

TEST_F(LevelScreen, BackGoesToTheModeSelection) {
  openIn(0);
  ASSERT_TRUE(press("Canvas/Back"));
  EXPECT_EQ(sceneName(), "ModeSelection");
}

}  // namespace
}  // namespace bd::test
