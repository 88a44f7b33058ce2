// SPDX-License-Identifier: Apache-2.0
// The development entry into a level, the in-level advert countdown and the review prompt.
#include "gameplay_fixture.h"

#include "ads/plugins_initialization.h"
#include "platform/device/device.h"
#include "platform/services/review_prompt.h"
#include "remote/remote_config.h"

namespace bd::test {
namespace {

// SetUp has stored the simple mode, so the difficulty scales the level's time. The set-up tests
// show the same scaling on level 7, where an allowance of 300 s becomes 240 s under "Normal".
TEST_F(GamePlayTest, PlayLevelDirectlyLoadsTheLevelWithTheStoredChoices) {
  SettingsStore::instance().setString("CurrentDifficulty", "Normal");
  DataStorage::Current_Env(2);
  playLevelDirectly(8, 4);
  frames(1);
  EXPECT_EQ(sceneName(), "GamePlay");
  EXPECT_EQ(DataStorage::current_level, 8);
  EXPECT_EQ(DataStorage::current_vehicle, 4);
  EXPECT_EQ(main().Player->name(), "Bus 4");
  EXPECT_TRUE(main().GameThings[8].Obj->activeSelf());
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 240.0f);
  // Environment 2 raises the far clip from the scene's own 2000 to 30000, so this value shows that
  // the stored environment was applied on this path too.
  EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 30000.0f);
  // -1 keeps the vehicle.
  playLevelDirectly(9, -1);
  frames(1);
  EXPECT_EQ(DataStorage::current_level, 9);
  EXPECT_EQ(main().Player->name(), "Bus 4");
}

TEST_F(GamePlayTest, PlayLevelDirectlyRefusesLevelsAndVehiclesThatDoNotExist) {
  // The pairs sit just outside the valid ranges: levels run from 0 to 14 and vehicles from 0 to 8.
  // Vehicle -2 is refused although -1 is accepted, because only -1 means "keep the vehicle".
  for (auto [level, vehicle] : {std::pair{15, 0}, std::pair{-1, 0}, std::pair{5, 9}, std::pair{5, -2}}) {
    // Emptied for each pair, so the refusal found below cannot be left over from an earlier one.
    log::clearMemory();
    playLevelDirectly(level, vehicle);
    frames(1);
    EXPECT_EQ(sceneName(), "Startup") << level << " " << vehicle;
    EXPECT_TRUE(log::contains("play: no ")) << level << " " << vehicle;
  }
  EXPECT_EQ(DataStorage::current_level, 0);
}

TEST_F(GamePlayTest, PlayLevelDirectlyOnAFreshStoreTakesTheLevelsMode) {
  // SetUp wrote both keys through chooseMode(0). They have to go before the call, or the stored
  // simple mode would be kept and the level's own mode would not be picked.
  SettingsStore::instance().deleteKey("SimpleMode");
  SettingsStore::instance().deleteKey("CurrentMode");
  playLevelDirectly(2, 0);
  frames(1);
  EXPECT_EQ(SettingsStore::instance().getString("SimpleMode"), "false");
  EXPECT_EQ(DataStorage::CurrentMode(), 1);
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), static_cast<float>(main().GameThings[2].Time));
  // A stored mode is kept as it is.
  playLevelDirectly(6, 0);
  frames(1);
  EXPECT_EQ(SettingsStore::instance().getString("SimpleMode"), "false");
}

TEST_F(GamePlayTest, AdvertCountdownRunsOnlyWhilePlayRuns) {
  // Set before the load, because the countdown takes its length while the level is set up:
  // timeleft already reads 2 right after loadLevel.
  RemoteConfig::interstitial_countdown = 2;
  PluginsInitialization::isPluginInitialized = true;
  loadLevel(5);
  timerscript* countdown = timerscript::instance;
  ASSERT_NE(countdown, nullptr);
  EXPECT_FLOAT_EQ(countdown->timeleft, 2.0f);
  // Three seconds is longer than the whole countdown, so a timer that ran before the start would
  // have expired here.
  seconds(3);
  EXPECT_FLOAT_EQ(countdown->timeleft, 2.0f) << "nothing counts before the start";
  start();
  seconds(1);
  main().PauseButton();
  const float left = countdown->timeleft;
  // One of the two seconds is used up by now. The tolerance of 0.05 s is three frames of 1/60 s.
  EXPECT_NEAR(left, 1.0f, 0.05f);
  seconds(2);
  EXPECT_FLOAT_EQ(countdown->timeleft, left);
  main().ActualResume();
  // About 1 s is left, which is 60 frames. 1.1 s gives 66 frames, enough to pass zero despite the
  // tolerance above.
  seconds(1.1f);
  EXPECT_TRUE(countdown->requested());
  EXPECT_TRUE(log::contains("Timecheck"));
  EXPECT_FALSE(countdown->timeOn);
  EXPECT_FLOAT_EQ(countdown->timeleft, 0.0f);
  // Once per scene load: resuming again asks for nothing more.
  main().ActualResume();
  frames(1);
  EXPECT_TRUE(countdown->requested());
  EXPECT_FALSE(countdown->timeOn);
  // A new load counts again.
  loadLevel(5);
  // The instance is read again because `countdown` belongs to the scene of the first load.
  EXPECT_NE(timerscript::instance, nullptr);
  EXPECT_FALSE(timerscript::instance->requested());
}

TEST_F(GamePlayTest, ReviewPromptRateOpensTheStoreAndNotNowCloses) {
  loadLevel(5);
  ReviewPrompt* prompt = ReviewPrompt::find();
  ASSERT_NE(prompt, nullptr);
  EXPECT_FALSE(prompt->visible());
  EXPECT_EQ(prompt->rateButton(), nullptr) << "the dialog is built when first shown";
  prompt->show();
  EXPECT_TRUE(prompt->visible());
  EXPECT_TRUE(log::contains("Review prompt shown"));
  ASSERT_NE(prompt->rateButton(), nullptr);
  EXPECT_TRUE(shown("ReviewDialog"));
  ASSERT_TRUE(UiSystem::press(*prompt->rateButton()));
  EXPECT_EQ(Device::lastOpenedLink(), prompt->storeLink);
  EXPECT_EQ(Device::lastOpenedLink().rfind("market://", 0), 0u);
  EXPECT_FALSE(prompt->visible());

  // Clears the link opened by the rate button. Without this the last check would still see it and
  // could not tell that "not now" opened nothing.
  Device::resetForTests();
  prompt->show();
  EXPECT_EQ(prompt->timesShown(), 2);
  ASSERT_TRUE(UiSystem::press(*prompt->notNowButton()));
  EXPECT_FALSE(prompt->visible());
  EXPECT_TRUE(Device::lastOpenedLink().empty());
}

TEST_F(GamePlayTest, ReviewDialogSitsAboveTheGameAndTakesTheTaps) {
  loadLevel(5);
  ReviewPrompt* prompt = ReviewPrompt::find();
  prompt->show();
  // A tap on the start button behind the dialog reaches the dialog's backdrop, not the button.
  const Vec2 startCentre = uiBoxOf(object("StartButton")).center();
  // hitTest returns the graphic that would receive a tap at this point, so the check covers
  // drawing order as well as visibility.
  Graphic* hit = UiSystem::get().hitTest(startCentre);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->object().transform().isChildOf(&object("ReviewDialog").transform()));
  const Vec2 rateCentre = uiBoxOf(prompt->rateButton()->object()).center();
  // Down and up at the same point make a tap that has to find its target by position, unlike
  // UiSystem::press, which is handed the button.
  UiSystem::get().pointerDown(0, rateCentre);
  UiSystem::get().pointerUp(0, rateCentre);
  EXPECT_FALSE(prompt->visible());
}

}  // namespace
}  // namespace bd::test
