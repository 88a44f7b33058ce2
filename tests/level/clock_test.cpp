// SPDX-License-Identifier: Apache-2.0
// The level clock and its text, on the clock alone and on the real gameplay scene.
#include "gameplay_fixture.h"

#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"

#include <cmath>
#include <limits>

namespace bd::test {
namespace {

struct TextCase {
  float seconds;
  const char* text;
};

class ClockTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ClockTextTest, MinutesAndSecondsTruncateTowardZero) {
  EXPECT_EQ(clockText(GetParam().seconds), GetParam().text) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Table, ClockTextTest,
                         ::testing::Values(TextCase{125.7f, "02:05"}, TextCase{59.9f, "00:59"}, TextCase{0.4f, "00:00"},
                                           TextCase{0.0f, "00:00"}, TextCase{60.0f, "01:00"},
                                           TextCase{390.0f, "06:30"}, TextCase{6000.5f, "100:00"},
                                           // Negative: each part keeps the sign of the whole.
                                           TextCase{-0.4f, "00:00"}, TextCase{-0.01f, "00:00"},
                                           TextCase{-5.0f, "00:-05"}, TextCase{-65.5f, "-01:-05"},
                                           TextCase{-120.0f, "-02:00"}));

TEST(ClockTextTest, IntegerSecondsUseIntegerArithmetic) {
  EXPECT_EQ(clockText(95), "01:35");
  EXPECT_EQ(clockText(0), "00:00");
  EXPECT_EQ(clockText(3599), "59:59");
  EXPECT_EQ(clockText(-95), "-01:-35");
}

TEST(ClockTextTest, ValuesNoClockHoldsStillFormat) {
  EXPECT_EQ(clockText(std::nanf("")), "00:00");
  EXPECT_FALSE(clockText(3.0e38f).empty());
  EXPECT_FALSE(clockText(std::numeric_limits<int>::min()).empty());
}

// The clock on its own: allowances add up, the time used counts every grant.
TEST(TimeSystemTest, TimeUsedCountsEveryAllowance) {
  TimeSystem::Reset();
  EXPECT_TRUE(TimeSystem::running());
  TimeSystem::SetTime(300);
  TimeSystem::SetTime(120);  // a grant after a time-up restarts the clock at 120 s
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 120.0f);
  EXPECT_FLOAT_EQ(TimeSystem::totalTime(), 420.0f);
  EXPECT_FLOAT_EQ(TimeSystem::timeConsumed(), 300.0f);
  TimeSystem::TimeStopResume(false);
  TimeSystem::UpdateTime();
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 120.0f) << "a stopped clock stands still";
  TimeSystem::timeConsume();
  EXPECT_EQ(TimeSystem::text(), "05:00");
  TimeSystem::Reset();
  EXPECT_FLOAT_EQ(TimeSystem::totalTime(), 0.0f);
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 0.0f);
}

// Runs whole frames until the clock shows at most `left` seconds (frames are 1/60 s).
void runClockDownTo(float left) {
  for (int guard = 0; TimeSystem::remaining() > left && guard < 60 * 60 * 20; ++guard) Runtime::get().frame();
}

// On the scene: a level with an allowance of 300 s (index 5, "Easy").
TEST_F(GamePlayTest, TimeUpOpensTheOfferOnceAndMoreTimeCountsInTheTimeUsed) {
  SettingsStore::instance().setString("CurrentDifficulty", "Easy");
  loadLevel(7);  // a level with an allowance of 300 s
  start();
  runClockDownTo(0.5f);
  EXPECT_FALSE(shown("WatchVideoScreen"));
  // The frame that crosses zero shows 00:00, then the offer opens and the clock stops.
  runClockDownTo(0.0f);
  EXPECT_EQ(textOf("TimeText"), "00:00");
  EXPECT_TRUE(shown("WatchVideoScreen"));
  EXPECT_FALSE(shown("GamePlayScreen"));
  EXPECT_FALSE(TimeSystem::running());
  EXPECT_TRUE(DataStorage::Level_Fail);
  Rigidbody* body = main().Player->getBehaviour<VehicleController>()->rigidbody();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic()) << "the bus is frozen while the offer is up";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the offer does not pause the game";
  // The offer is asked for once: later frames change nothing.
  const float overshoot = TimeSystem::remaining();
  EXPECT_LE(overshoot, 0.0f);
  frames(10);
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), overshoot);
  EXPECT_TRUE(shown("WatchVideoScreen"));

  // The video's reward: the clock continues from 120 s.
  main().GetMoreTime();
  EXPECT_TRUE(shown("GamePlayScreen"));
  EXPECT_FALSE(shown("WatchVideoScreen"));
  EXPECT_FALSE(DataStorage::Level_Fail);
  EXPECT_FALSE(body->isKinematic());
  frames(1);
  EXPECT_EQ(textOf("TimeText"), "01:59");

  // Completed with 30 s left: 300 + 120 − 30 = 390 s used.
  runClockDownTo(30.0f);
  main().OnLevelComplete(1);
  EXPECT_EQ(textOf("LCTimeText"), "06:30");
  EXPECT_EQ(TimeSystem::text(), "06:30");
}

TEST_F(GamePlayTest, CompletingWithTimeLeftShowsTheTimeUsed) {
  loadLevel(7);  // a level with an allowance of 300 s
  start();
  runClockDownTo(75.0f);
  main().OnLevelComplete(1);
  EXPECT_EQ(textOf("LCTimeText"), "03:45");
  EXPECT_FALSE(TimeSystem::running());
}

TEST_F(GamePlayTest, ShowTimeLabelsFormatTheirSeconds) {
  loadLevel(5);
  SceneObject* label = SceneObject::create("ShowTimeLabel", &object("Canvas").transform());
  label->setActive(false);
  auto* text = label->addBehaviour<Text>();
  label->addBehaviour<ShowTime>()->TimeInSec = 95;
  label->setActive(true);
  EXPECT_EQ(text->text, "01:35");
}

}  // namespace
}  // namespace bd::test
