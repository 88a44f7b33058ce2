// SPDX-License-Identifier: Apache-2.0
// Best times: one per level and difficulty, kept only when beaten, read back only when sound, and
// shown as minutes, seconds and tenths.
#include "platform/store/settings_store.h"
#include "progress/best_times.h"
#include "progress/player_settings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bd {
namespace {

// Checks how best times are offered, stored and read back, which class a run counts under, how a
// time is written out, and how player settings fall back to defaults. These functions share one
// process-wide settings store, so the fixture empties it before and after a test. The run class
// tests build on the same fixture and set the stored choices first, then ask for the class. The
// settings test has no fixture and clears the store itself at both ends.
class BestTimes : public ::testing::Test {
 protected:
  void SetUp() override { SettingsStore::instance().resetForTests(); }
  void TearDown() override { SettingsStore::instance().resetForTests(); }
  SettingsStore& store() { return SettingsStore::instance(); }
};

TEST_F(BestTimes, OnlyABetterTimeReplacesTheBest) {
  // A negative result is the mark for "no best time", so callers must test the sign before they
  // show it.
  EXPECT_LT(best_times::get(7, "Normal"), 0.0f) << "none yet";
  EXPECT_TRUE(best_times::offer(7, "Normal", 95.5f));
  EXPECT_FALSE(best_times::offer(7, "Normal", 95.5f)) << "equal is no new best";
  EXPECT_FALSE(best_times::offer(7, "Normal", 120.0f));
  EXPECT_TRUE(best_times::offer(7, "Normal", 80.25f));
  EXPECT_FLOAT_EQ(best_times::get(7, "Normal"), 80.25f);
  // Reads the raw entry to pin the key format "BestTime <level> <class>"; a changed format would
  // leave times stored under the old keys unread.
  EXPECT_FLOAT_EQ(store().getFloat("BestTime 7 Normal"), 80.25f);
  // Each difficulty and level keeps its own.
  EXPECT_LT(best_times::get(7, "Hard"), 0.0f);
  EXPECT_LT(best_times::get(8, "Normal"), 0.0f);
}

TEST_F(BestTimes, NoTimeIsKeptForWhatNoLevelIs) {
  // NaN compares false with everything, so a plain "not above zero" check would let it through.
  // The last value shows that finite times have an upper limit too.
  for (float t : {0.0f, -3.0f, std::nanf(""), INFINITY, 40000.0f}) EXPECT_FALSE(best_times::offer(5, "Easy", t)) << t;
  EXPECT_FALSE(best_times::offer(15, "Easy", 10.0f));
  EXPECT_FALSE(best_times::offer(-1, "Easy", 10.0f));
  EXPECT_FALSE(best_times::offer(5, "Expert", 10.0f));
  EXPECT_FALSE(best_times::offer(5, "", 10.0f));
  // A refused offer must leave no entry at all, not even an empty one.
  EXPECT_TRUE(store().entries().empty());
}

TEST_F(BestTimes, AStoredValueThatIsNoTimeReadsAsNone) {
  store().setString("BestTime 5 Easy", "fast");
  store().setFloat("BestTime 6 Easy", -4.0f);
  store().setFloat("BestTime 7 Easy", std::nanf(""));
  // 30 would be a believable time, but it is stored as an integer and the reader accepts floats
  // alone, so it counts as none.
  store().setInt("BestTime 8 Easy", 30);
  for (int level : {5, 6, 7, 8}) EXPECT_LT(best_times::get(level, "Easy"), 0.0f) << level;
  // And a real time replaces it.
  EXPECT_TRUE(best_times::offer(6, "Easy", 50.0f));
  EXPECT_FLOAT_EQ(best_times::get(6, "Easy"), 50.0f);
}

struct ClassCase {
  const char* simpleMode;      // nullptr: not stored
  const char* difficulty;      // nullptr: not stored
  const char* runClass;
};

class RunClass : public BestTimes, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(RunClass, FollowsTheChoicesTheClockIsSetBy) {
  if (GetParam().simpleMode) store().setString("SimpleMode", GetParam().simpleMode);
  if (GetParam().difficulty) store().setString("CurrentDifficulty", GetParam().difficulty);
  EXPECT_EQ(best_times::currentRunClass(), GetParam().runClass);
}

// With SimpleMode "true" the difficulty is the class, Easy when none is stored, and an unknown or
// differently cased name gives an empty class. With "false" the class is Stairs whatever the
// difficulty. A missing or other SimpleMode gives an empty class.
INSTANTIATE_TEST_SUITE_P(Table, RunClass,
                         ::testing::Values(ClassCase{"true", "Easy", "Easy"}, ClassCase{"true", "Normal", "Normal"},
                                           ClassCase{"true", "Hard", "Hard"}, ClassCase{"true", nullptr, "Easy"},
                                           ClassCase{"true", "hard", ""}, ClassCase{"true", "../../x", ""},
                                           ClassCase{"false", "Hard", "Stairs"}, ClassCase{"false", nullptr, "Stairs"},
                                           ClassCase{nullptr, "Easy", ""}, ClassCase{"yes", "Easy", ""}));

TEST(BestTimeText, ReadsMinutesSecondsAndTenths) {
  // Tenths are cut off, not rounded: 83.46 s is 1 minute and 23.46 s, shown as 23.4, and 59.99
  // stays below the minute. Minutes run on past 59 without hours, so 6000 s is 100:00.0.
  const std::pair<float, const char*> cases[] = {{83.46f, "01:23.4"}, {0.0f, "00:00.0"},  {59.99f, "00:59.9"},
                                                 {60.0f, "01:00.0"},  {3599.9f, "59:59.9"}, {6000.0f, "100:00.0"},
                                                 {-5.0f, "00:00.0"},  {std::nanf(""), "00:00.0"}};
  for (const auto& [t, text] : cases) EXPECT_EQ(best_times::text(t), text) << t;
}

TEST(PlayerSettings, ReadTheirDefaultUntilASoundValueIsStored) {
  SettingsStore::instance().resetForTests();
  using namespace player_settings;
  EXPECT_TRUE(on(kShowGhost));
  EXPECT_TRUE(on(kPauseOnFocusLoss));
  EXPECT_FALSE(on(kOneThumb));
  EXPECT_EQ(get(kHudScale), 100);
  set(kHudScale, 400);
  // Writing clamps: 400 is above the range and is stored as its top, 150.
  EXPECT_EQ(get(kHudScale), 150) << "stored within its range";
  SettingsStore::instance().setInt(kHudScale, 20);
  // Reading does not clamp. The 20 put straight into the store becomes the default 100, not the
  // lower end of the range.
  EXPECT_EQ(get(kHudScale), 100) << "a value out of range reads as the default";
  SettingsStore::instance().setString(kShowGhost, "0");
  EXPECT_TRUE(on(kShowGhost)) << "a value of the wrong type reads as the default";
  set("NoSuchSetting", 1);
  EXPECT_FALSE(SettingsStore::instance().hasKey("NoSuchSetting"));
  SettingsStore::instance().resetForTests();
}

}  // namespace
}  // namespace bd
