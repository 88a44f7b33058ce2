// SPDX-License-Identifier: Apache-2.0
// Pause, the resume countdown and the second chances on the real gameplay scene.
#include "gameplay_fixture.h"

#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"
#include "remote/remote_config.h"

namespace bd::test {
namespace {

// Starts each test with level 5 already being driven: the start button is pressed and one frame
// has run. Tests then call the MainScript methods directly for falls, empty health or time-up, and
// step frames to let delayed effects happen.
class SecondChanceTest : public GamePlayTest {
 protected:
  void SetUp() override {
    GamePlayTest::SetUp();
    // Placed between the base SetUp, which resets process-wide state, and loadLevel, which takes
    // the countdown's length from this value.
    RemoteConfig::interstitial_countdown = 600;  // the advert countdown keeps running through the test
    loadLevel(5);
    start();
    frames(1);
  }
  Rigidbody& body() { return *main().Player->getBehaviour<VehicleController>()->rigidbody(); }
  // Plays on until `used` seconds of the level's time have been used.
  void playUntilUsed(float used) {
    while (TimeSystem::timeConsumed() < used) frames(1);
  }
};

TEST_F(SecondChanceTest, PauseThenResumeAtOnce) {
  ASSERT_TRUE(press("PauseButton"));
  EXPECT_TRUE(shown("PauseScreen"));
  EXPECT_FALSE(shown("GamePlayScreen"));
  EXPECT_TRUE(DataStorage::IsPause);
  EXPECT_FALSE(TimeSystem::running());
  // Both clocks stop in the call itself, although the time scale drops to 0 only after a delay of
  // 0.2 s.
  EXPECT_FALSE(timerscript::instance->timeOn);
  const float advertLeft = timerscript::instance->timeleft;
  frames(3);
  // Only 3 frames, or 0.05 s, have passed, so the delayed stop of game time is still pending when
  // the resume begins.
  ASSERT_TRUE(press("ResumeButton"));  // within 0.2 s of the pause
  EXPECT_FALSE(shown("PauseScreen"));
  EXPECT_TRUE(shown("ResumeCount"));
  EXPECT_TRUE(shown("GamePlayScreen"));
  // Still 1 because the pause has not yet reached its delayed stop.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  // The delayed call still fires and stops game time...
  seconds(0.2f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(DataStorage::IsPause);
  // ... until the real-time countdown completes.
  int frameCount = 0;
  while (shown("ResumeCount") && frameCount < 400) frames(1), ++frameCount;
  // The resume countdown lasts 180 frames. The 0.2 s above already used 12 of them, so 168 remain
  // for the loop to count, give or take one.
  EXPECT_NEAR(frameCount, 3 * 60 - 12, 1) << "3 s of real time from the resume button";
  // The tolerance is just over one frame, which allows a single tick around the pause or the
  // resume but no more.
  EXPECT_NEAR(timerscript::instance->timeleft, advertLeft, 1.01f / 60) << "both countdowns stood still";
  EXPECT_FALSE(shown("ResumeCount"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(DataStorage::IsPause);
  EXPECT_TRUE(TimeSystem::running());
  EXPECT_TRUE(timerscript::instance->timeOn);
  // The plugin flag is not set in this test, so the request ends in this log line, which is the
  // evidence that it was made.
  EXPECT_TRUE(log::contains("Plugin not initilized...")) << "the resume button asks for an interstitial";
}

TEST_F(SecondChanceTest, ResumeCountdownRunsInRealTimeAtTimeScaleZero) {
  press("PauseButton");
  // Longer than the 0.2 s delay, so here the countdown starts with game time already stopped,
  // unlike in the test before.
  seconds(0.5f);
  ASSERT_FLOAT_EQ(Time::timeScale(), 0.0f);
  const float clock = TimeSystem::remaining();
  const double gameTime = Time::time();
  press("ResumeButton");
  ResumeTime* countdown = object("ResumeCount").getBehaviour<ResumeTime>();
  ASSERT_NE(countdown, nullptr);
  std::vector<std::string> seen;
  // The limit of 200 frames lies above the 180 of a 3 s countdown, so a countdown that never ends
  // fails the checks below instead of hanging the test.
  for (int i = 0; i < 200 && shown("ResumeCount"); ++i) {
    frames(1);
    const std::string t = textOf("ResumeCountText");
    // Keeps a text only when it differs from the last one, which reduces some 180 frames to the
    // sequence of numbers shown.
    if (seen.empty() || seen.back() != t) seen.push_back(t);
    // Asked again after the frame, because the frame that completes the countdown hides it and
    // sets the time scale back to 1.
    if (shown("ResumeCount")) {
      EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    }
  }
  // "3" is never seen: after the first frame less than 3 s is left, and the label shows whole
  // seconds rounded down.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), clock) << "the clock stood still during the countdown";
  EXPECT_DOUBLE_EQ(Time::time(), gameTime);
  EXPECT_LT(countdown->secondsLeft(), 0.0f);
  // The circle showed the fraction left on the way.
  EXPECT_LT(object("ResumeCircle").getBehaviour<Image>()->fillAmount(), 0.05f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SecondChanceTest, FirstFallIsRespawnedFreeAtTheStart) {
  playUntilUsed(5);
  // Moved well away from the start, so that the distance check at the end proves the respawn moved
  // the bus.
  main().Player->transform().setPosition({3, -20, 40});
  main().ReSpawnByVideo();
  EXPECT_TRUE(DataStorage::Level_Fail);
  EXPECT_TRUE(log::contains("reSpawnCount: 0"));
  seconds(0.05f);
  EXPECT_TRUE(DataStorage::Level_Fail) << "the respawn waits 0.1 s";
  // The respawn is due about 6 frames after the fall and 3 have run. Stopping on the very frame it
  // happens lets the speed be checked before the bus can pick up any.
  for (int i = 0; i < 10 && DataStorage::Level_Fail; ++i) frames(1);
  EXPECT_FALSE(DataStorage::Level_Fail);
  EXPECT_LT(glm::length(body().velocity()), 0.01f) << "the bus respawns at rest";
  EXPECT_EQ(main().respawnsUsed(), 1);
  EXPECT_FALSE(shown("ReSpawnByVideoScreen")) << "no offer for the first fall";
  EXPECT_TRUE(shown("GamePlayScreen"));
  const Vec3 startAt = main().GameThings[5].StartingPosition->position();
  EXPECT_LT(glm::distance(main().Player->transform().position(), startAt), 0.1f);
}

TEST_F(SecondChanceTest, LaterFallsFailBefore15sAndOfferAfter) {
  main().ReSpawnByVideo();
  // Outlasts the 0.1 s respawn delay. The free respawn must be finished before the next fall, or
  // that one would not count as a later fall.
  seconds(0.2f);
  ASSERT_EQ(main().respawnsUsed(), 1);
  // 10 s used is below the 15 s limit, so the next fall goes straight to the fail screen without
  // an offer.
  playUntilUsed(10);
  main().ReSpawnByVideo();
  EXPECT_TRUE(log::contains("ButtonPressed"));
  frames(1);
  EXPECT_TRUE(shown("LevelFailScreen"));
  EXPECT_TRUE(shown("FailHintFall"));
  EXPECT_FALSE(shown("ReSpawnByVideoScreen"));
}

TEST_F(SecondChanceTest, FallAfter15sOpensTheRespawnOffer) {
  main().ReSpawnByVideo();
  seconds(0.2f);
  // 40 s used is well past the 15 s limit, and the free respawn is already spent; the offer needs
  // both.
  playUntilUsed(40);
  main().ReSpawnByVideo();
  EXPECT_TRUE(log::contains("reSpawnCount: 1"));
  EXPECT_TRUE(shown("ReSpawnByVideoScreen"));
  EXPECT_FALSE(shown("GamePlayScreen"));
  // The offer holds the bus in place by making its body kinematic. The reward has to undo this, or
  // the bus could not drive on.
  EXPECT_TRUE(body().isKinematic());
  EXPECT_FALSE(TimeSystem::running());
  // Another fall while the offer is up is ignored.
  main().ReSpawnByVideo();
  EXPECT_FALSE(log::contains("reSpawnCount: 2"));
  // The reward respawns at the last checkpoint with its pitch and yaw, no roll.
  SceneObject* checkpoint = SceneObject::create("Checkpoint");
  checkpoint->transform().setPosition({0, 1, 60});
  // The angles are pitch 0, yaw 90 and roll 25. Only the roll may be lost in the respawn.
  checkpoint->transform().setEulerAngles({0, 90, 25});
  main().PreviousCheckPoint = &checkpoint->transform();
  main().ReSpawnAfterVideo();
  EXPECT_FALSE(shown("ReSpawnByVideoScreen"));
  EXPECT_TRUE(shown("GamePlayScreen"));
  EXPECT_FALSE(body().isKinematic());
  EXPECT_FALSE(DataStorage::Level_Fail);
  EXPECT_EQ(main().respawnsUsed(), 2);
  const Vec3 e = main().Player->transform().eulerAngles();
  EXPECT_NEAR(e.y, 90.0f, 0.5f);
  // Angles wrap at 360, so a roll of -0.1 may read as 359.9. Taking the smaller of z and 360 - z
  // turns that back into 0.1.
  EXPECT_NEAR(std::min(e.z, 360.0f - e.z), 0.0f, 0.5f) << "a tilted checkpoint respawns the bus level";
  EXPECT_LT(glm::distance(main().Player->transform().position(), Vec3(0, 1, 60)), 0.1f);
}

TEST_F(SecondChanceTest, DecliningTheRespawnFailsOnFall) {
  main().ReSpawnByVideo();
  seconds(0.2f);
  playUntilUsed(20);
  main().ReSpawnByVideo();
  ASSERT_TRUE(press("RespawnCloseButton"));
  frames(1);
  EXPECT_TRUE(shown("FailHintFall"));
  // The offer closes 0.1 s after the decline, which is 6 frames. The earlier frame and these 9
  // cover that.
  seconds(0.15f);
  EXPECT_FALSE(shown("ReSpawnByVideoScreen"));
  EXPECT_TRUE(shown("LevelFailScreen"));
}

// One offer as data: the panel it shows, the button that declines it, the hint expected on the
// fail screen, and the MainScript method that opens it.
struct OfferCase {
  const char* panel;
  const char* decline;
  const char* hint;
  void (MainScript::*open)();
};

class OfferTest : public SecondChanceTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, DeclineFailsWithItsReason) {
  (main().*GetParam().open)();
  // Checked without running a frame, so the panel and the frozen body must be the work of the
  // opening call itself.
  EXPECT_TRUE(shown(GetParam().panel));
  EXPECT_TRUE(body().isKinematic());
  ASSERT_TRUE(press(GetParam().decline));
  frames(1);
  EXPECT_TRUE(shown(GetParam().hint));
  EXPECT_TRUE(shown(GetParam().panel)) << "the offer closes 0.1 s later";
  seconds(0.15f);
  EXPECT_FALSE(shown(GetParam().panel));
  EXPECT_TRUE(shown("LevelFailScreen"));
}

INSTANTIATE_TEST_SUITE_P(Offers, OfferTest,
                         ::testing::Values(OfferCase{"WatchVideoScreen", "MoreTimeCloseButton", "FailHintTime",
                                                     &MainScript::TimeRewardedPanel},
                                           OfferCase{"HealthVideo", "HealthCloseButton", "FailHintHealth",
                                                     &MainScript::ReHealthByVideo}));

TEST_F(SecondChanceTest, EmptyHealthWhileATimeUpOfferIsUpDoesNothing) {
  main().TimeRewardedPanel();
  ASSERT_TRUE(shown("WatchVideoScreen"));
  // A value below zero stands for an emptied bar, so only the open time-up offer can be what holds
  // the health offer back.
  main().health = -3;
  main().ReHealthByVideo();
  EXPECT_FALSE(shown("HealthVideo"));
  EXPECT_TRUE(shown("WatchVideoScreen"));
  // And the other way round: a time-up while the health offer is up.
  main().GetMoreTime();
  main().ReHealthByVideo();
  ASSERT_TRUE(shown("HealthVideo"));
  main().TimeRewardedPanel();
  EXPECT_FALSE(shown("WatchVideoScreen"));
  main().ReSpawnByVideo();
  // No fall came before this one in the test, so any "reSpawnCount:" line, whatever its number,
  // would mean this fall was handled.
  EXPECT_FALSE(log::contains("reSpawnCount:")) << "a fall is ignored too";
}

TEST_F(SecondChanceTest, HealthRewardRefillsTheBar) {
  main().health = -1;
  // The bar's fill is health divided by 100, so -1 becomes -0.01. Setting both gives the reward
  // two values to restore.
  main().CanvasObj.HealthBar->setFillAmount(-0.01f);
  main().ReHealthByVideo();
  EXPECT_TRUE(shown("HealthVideo"));
  EXPECT_FALSE(TimeSystem::running());
  main().ReHealthAfterVideo();
  EXPECT_FLOAT_EQ(main().health, 100.0f);
  EXPECT_FLOAT_EQ(main().CanvasObj.HealthBar->fillAmount(), 1.0f);
  EXPECT_FALSE(shown("HealthVideo"));
  EXPECT_TRUE(shown("GamePlayScreen"));
  EXPECT_TRUE(TimeSystem::running());
  EXPECT_FALSE(DataStorage::Level_Fail);
  EXPECT_FALSE(body().isKinematic());
  // Every empty health bar opens the offer again.
  main().ReHealthByVideo();
  EXPECT_TRUE(shown("HealthVideo"));
}

TEST_F(SecondChanceTest, OffersAreIgnoredAfterCompletion) {
  // Completion comes first, and the three calls after it must neither open a panel nor mark the
  // level as failed.
  main().OnLevelComplete(1);
  main().TimeRewardedPanel();
  main().ReHealthByVideo();
  main().ReSpawnByVideo();
  EXPECT_FALSE(shown("WatchVideoScreen"));
  EXPECT_FALSE(shown("HealthVideo"));
  EXPECT_FALSE(DataStorage::Level_Fail);
}

TEST_F(SecondChanceTest, VideoButtonsCarryTheRewardOperations) {
  // Each offer's video button grants its reward through the rewarded-video button's actions.
  const std::pair<const char*, const char*> buttons[] = {{"MoreTimeVideoButton", "GetMoreTime"},
                                                         {"RespawnVideoButton", "ReSpawnAfterVideo"},
                                                         {"HealthVideoButton", "ReHealthAfterVideo"},
                                                         {"DoubleVideoButton", "DoubleReward"}};
  for (const auto& [name, op] : buttons) {
    const TypeInfo* rv = Registry::get().find("RewardedVideo");
    ASSERT_NE(rv, nullptr);
    Behaviour* video = object(name).getBehaviour(*rv);
    ASSERT_NE(video, nullptr) << name;
    const FieldInfo* after = rv->findField("AfterRewardVideo");
    // The field is reached through type information: fromBehaviour gives the pointer that
    // address() works on. The static_cast is not checked at run time, so the field must really
    // hold an ActionList.
    const auto* list = static_cast<const ActionList*>(after->address(rv->fromBehaviour(video)));
    // Has to stop the test here, because front() on an empty list is undefined.
    ASSERT_FALSE(list->empty()) << name;
    EXPECT_EQ(list->actions().front().opName, op) << name;
  }
  // The time-up reward, as the advert would grant it.
  main().TimeRewardedPanel();
  Behaviour* video = object("MoreTimeVideoButton").getBehaviour(*Registry::get().find("RewardedVideo"));
  // Calling the operation by name runs the button's stored actions without showing an advert, so
  // the link from button to GetMoreTime is tested as well.
  ASSERT_TRUE(Registry::get().find("RewardedVideo")->findOp("GiveReward")->call(video, {}).ok);
  EXPECT_FALSE(shown("WatchVideoScreen"));
  // The comparison can be exact because no frame runs between the reward and this line.
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 120.0f);
}

}  // namespace
}  // namespace bd::test
