// SPDX-License-Identifier: Apache-2.0
// Losing the window (or the gamepad) in a running level pauses it through the pause button's
// path; coming back is the pause panel's Resume and its 3-2-1 countdown. Where nothing runs,
// nothing happens; adverts keep their own pause.
#include "features_fixture.h"

#include "app/app_pause.h"
#include "platform/core/time.h"

namespace bd::test {
namespace {

// Starts a level, sends the app to the background and back through AppPause, and checks the pause
// flag, the screens and the time scale. AppPause is process-wide, so it is reset after the base
// set-up and before the base tear-down. Being paused here means three things at once: the flag is
// set, the pause screen is up and the gameplay screen is away. A parameterised suite then brings
// the game into states where leaving must change nothing.
class FocusPause : public FeatureTest {
 public:
  void SetUp() override {
    FeatureTest::SetUp();
    AppPause::get().reset();
  }
  void TearDown() override {
    AppPause::get().reset();
    FeatureTest::TearDown();
  }
  void runningLevel() {
    loadLevel(5);
    start();
    drive(1);
    seconds(1.0f);
  }
  static void leave() { AppPause::get().setInBackground(true); }
  static void comeBack() { AppPause::get().setInBackground(false); }
  bool paused() const { return DataStorage::IsPause && shown("Canvas/PauseScreen") && !shown("Canvas/GamePlayScreen"); }
};

TEST_F(FocusPause, LeavingARunningLevelPausesItAndResumingCountsDown) {
  runningLevel();
  // Kept from before the pause, to show at the end that the clock has moved on.
  const std::string clock = textOf("Canvas/GamePlayScreen/ClockBack/TimeText");
  leave();
  EXPECT_TRUE(paused());
  EXPECT_TRUE(logged("Paused: focus lost"));
  seconds(0.5f);
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the pause's own delayed step, 0.2 s on";
  comeBack();
  // Waiting counts frames, whatever the time scale, so 120 frames pass here although game time
  // stands still.
  seconds(2.0f);
  EXPECT_TRUE(paused()) << "coming back does not resume by itself";
  ASSERT_TRUE(press("Canvas/PauseScreen/PausePanel/ResumeButton"));
  EXPECT_TRUE(shown("Canvas/ResumeCount"));
  // The countdown takes 3 s; the extra 0.1 s keeps the check clear of its last frame.
  seconds(3.1f);
  EXPECT_FALSE(DataStorage::IsPause);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(shown("Canvas/ResumeCount"));
  seconds(1.0f);
  EXPECT_NE(textOf("Canvas/GamePlayScreen/ClockBack/TimeText"), clock) << "the clock runs again";
}

TEST_F(FocusPause, LeavingDuringTheCountdownPausesAgainAndTheNextResumeHolds) {
  runningLevel();
  leave();
  seconds(0.5f);
  comeBack();
  ASSERT_TRUE(press("Canvas/PauseScreen/PausePanel/ResumeButton"));
  seconds(1.0f);
  leave();  // the countdown would end while the player is away
  EXPECT_TRUE(paused());
  EXPECT_FALSE(shown("Canvas/ResumeCount"));
  // About 2 s of the first countdown were left, so 4 s is long enough for it to do harm if it were
  // still running.
  seconds(4.0f);
  EXPECT_TRUE(paused()) << "the countdown that was running does not resume the level";
  comeBack();
  ASSERT_TRUE(press("Canvas/PauseScreen/PausePanel/ResumeButton"));
  seconds(3.1f);
  ASSERT_FALSE(DataStorage::IsPause);
  // No pause step left waiting from the second pause turns the game off again.
  seconds(1.0f);
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

struct Stand {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture and get the fixture as
  // their argument.
  void (*setUp)(FocusPause&);
};

class FocusPauseElsewhere : public FocusPause, public ::testing::WithParamInterface<Stand> {};

TEST_P(FocusPauseElsewhere, LeavesTheLevelAsItIs) {
  GetParam().setUp(*this);
  // The state is recorded and not assumed, because it differs by row: one case is paused before
  // the player leaves.
  const bool pauseScreen = shown("Canvas/PauseScreen");
  const bool isPause = DataStorage::IsPause;
  const float scale = Time::timeScale();
  leave();
  // Longer than the pause's 0.2 s delayed step, so a pause begun by mistake would show in the time
  // scale too.
  seconds(0.5f);
  EXPECT_EQ(shown("Canvas/PauseScreen"), pauseScreen) << GetParam().what;
  EXPECT_EQ(DataStorage::IsPause, isPause) << GetParam().what;
  EXPECT_EQ(Time::timeScale(), scale) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FocusPauseElsewhere,
    ::testing::Values(
        Stand{"before the start", [](FocusPause& t) { t.loadLevel(5); }},
        Stand{"with the setting off",
              [](FocusPause& t) {
                SettingsStore::instance().setInt("PauseOnFocusLoss", 0);
                t.runningLevel();
              }},
        Stand{"with a second-chance offer up",
              [](FocusPause& t) {
                t.runningLevel();
                t.main().TimeRewardedPanel();
              }},
        Stand{"once the level is complete",
              [](FocusPause& t) {
                t.runningLevel();
                t.main().OnLevelComplete(1);
              }},
        Stand{"already paused",
              [](FocusPause& t) {
                t.runningLevel();
                t.main().PauseButton();
                // Lets the first pause finish its delayed step. Otherwise the scale would be
                // recorded as 1, drop to 0 during the test and look like a change.
                t.seconds(0.5f);
              }}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest accepts letters, digits and underscores in these names, so "before the start"
      // becomes "before_the_start".
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(FocusPause, AnAdvertInFrontIsNoReasonToPauseTheLevel) {
  runningLevel();
  AppPause::get().setAdvertShowing(true);
  AppPause::get().setAdvertShowing(false);
  EXPECT_FALSE(DataStorage::IsPause);
  EXPECT_FALSE(shown("Canvas/PauseScreen"));
}

TEST_F(FocusPause, AnUnpluggedGamepadPausesLikeALostWindow) {
  runningLevel();
  // The result tells whether this call paused the level, which is why the second call below
  // returns false. The reason passed in appears in the log line.
  EXPECT_TRUE(focus_pause::pauseRunningLevel("gamepad"));
  EXPECT_TRUE(paused());
  EXPECT_TRUE(logged("Paused: gamepad lost"));
  EXPECT_FALSE(focus_pause::pauseRunningLevel("gamepad")) << "paused already";
}

}  // namespace
}  // namespace bd::test
