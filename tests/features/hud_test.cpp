// SPDX-License-Identifier: Apache-2.0
// The driving screen's extras on the real gameplay scene: the speed in km/h, the best time on the
// start and complete panels, the HUD scale, the colour-blind-safe colours, the brake-zone sign,
// one-thumb driving and gamepad rumble.
#include "features_fixture.h"

#include "platform/core/asset_registry.h"
#include "platform/input/game/driving_input.h"
#include "platform/input/rumble.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/best_times.h"

#include <cmath>

namespace bd::test {
namespace {

// Drives the gameplay scene through the fixture and reads the results off the screen objects.
// Settings and best times are mostly stored before loadLevel, so that the scene comes up with
// them. After an event in play a frame or more is run before looking, as the displays follow the
// game frame by frame. Some state lives outside the scene, such as materials, the brake-zone flag,
// the one-thumb mode and the rumble count, so tests compare it with an earlier reading or see it
// put back.
constexpr const char* kSpeedText = "Canvas/GamePlayScreen/SpeedText";
constexpr const char* kStartBest = "Canvas/StartPanel/StartBest";
constexpr const char* kCompleteBest = "Canvas/LevelCompleteScreen/CompleteScreen/CompletePanel/BestRow/BestTimeText";

using Hud = FeatureTest;

TEST_F(Hud, TheSpeedReadsInKilometresAnHourBesideTheBar) {
  loadLevel(5);
  start();
  frames(1);
  EXPECT_EQ(textOf(kSpeedText), "0 km/h");
  drive(1);
  seconds(3.0f);
  const float kmh = main().Player->getBehaviour<VehicleController>()->speed();
  // Makes sure the bus is really moving, so the text compared next cannot be the "0 km/h" of the
  // start.
  ASSERT_GT(kmh, 10.0f);
  EXPECT_EQ(textOf(kSpeedText), std::to_string(static_cast<int>(std::lround(kmh))) + " km/h");
}

TEST_F(Hud, TheStartPanelShowsTheBestTimeOfThisLevelAndDifficulty) {
  loadLevel(5);
  EXPECT_EQ(textOf(kStartBest), "No best time yet");
  // Two times that must not be mixed up: one for this level on another difficulty, one for another
  // level on Easy. The Easy panel of level 5 has to ignore both.
  best_times::offer(5, "Normal", 83.46f);
  best_times::offer(6, "Easy", 40.0f);
  loadLevel(5, 0, "Normal");
  // 83.46 s is 1 minute and 23.46 s. The tenths are cut off, not rounded, which would give 23.5.
  EXPECT_EQ(textOf(kStartBest), "Best time 01:23.4");
  loadLevel(5, 0, "Easy");
  EXPECT_EQ(textOf(kStartBest), "No best time yet") << "another difficulty's time is not this one's";
}

TEST_F(Hud, TheCompletePanelShowsTheBestAndSaysWhenTheRunSetIt) {
  best_times::offer(5, "Easy", 2.0f);
  loadLevel(5);
  start();
  drive(1);
  seconds(3.0f);
  main().OnLevelComplete(1);
  // The panel is looked at only after this wait. The wait is not part of the run: the time checked
  // at the end of the test is still about 3 s.
  seconds(1.5f);
  ASSERT_TRUE(shown(kCompleteBest));
  EXPECT_EQ(textOf(kCompleteBest), "00:02.0") << "slower than the best: the best stands";

  // With the stored best gone, the same three-second run that lost to 2.0 s now sets the record.
  store().deleteKey("BestTime 5 Easy");
  loadLevel(5);
  start();
  drive(1);
  seconds(3.0f);
  main().OnLevelComplete(1);
  seconds(1.5f);
  EXPECT_EQ(textOf(kCompleteBest), "New best! " + best_times::text(best_times::get(5, "Easy")));
  EXPECT_NEAR(best_times::get(5, "Easy"), 3.0f, 0.05f);
}

// The stored setting is a percentage. The last two rows of the table, 400 and 0, expect a factor
// of 1: a value out of range falls back to the normal size and is not clamped to the nearest
// limit.
struct ScaleCase {
  int stored;
  float factor;
};

class HudScaling : public FeatureTest, public ::testing::WithParamInterface<ScaleCase> {};

// Sizes and margins grow together. At 150 the pause button is 126 wide and its right edge lies at
// 1280 - 30 = 1250, while the gas pedal ends at 720 - 45 = 675. The clock's font size is rounded
// to a whole number: at 125, 46 becomes 57.5 and then 58.
TEST_P(HudScaling, ScalesTheControlsAboutTheirCorners) {
  store().setInt("HudScale", GetParam().stored);
  loadLevel(5);
  const float f = GetParam().factor;
  EXPECT_FLOAT_EQ(behaviour<HudScale>("Canvas/DrivingExtras").factor(), f);
  // The pause button keeps to the top-right corner, the gas pedal to the bottom-right.
  const UiBox pause = uiBoxOf(object("Canvas/GamePlayScreen/PauseButton"));
  EXPECT_NEAR(pause.w, 84 * f, 0.01f);
  EXPECT_NEAR(pause.x + pause.w, 1280 - 20 * f, 0.01f);
  EXPECT_NEAR(pause.y, 96 * f, 0.01f);
  const UiBox gas = uiBoxOf(object("Canvas/GamePlayScreen/GasPedal"));
  EXPECT_NEAR(gas.y + gas.h, 720 - 30 * f, 0.01f);
  EXPECT_EQ(behaviour<Text>("Canvas/GamePlayScreen/ClockBack/TimeText").fontSize, static_cast<int>(std::lround(46 * f)));
  // The screen itself still fills the window.
  const UiBox screen = uiBoxOf(object("Canvas/GamePlayScreen"));
  EXPECT_FLOAT_EQ(screen.w, 1280);
  EXPECT_FLOAT_EQ(screen.h, 720);
}

INSTANTIATE_TEST_SUITE_P(Table, HudScaling,
                         ::testing::Values(ScaleCase{100, 1.0f}, ScaleCase{75, 0.75f}, ScaleCase{150, 1.5f},
                                           ScaleCase{125, 1.25f}, ScaleCase{400, 1.0f}, ScaleCase{0, 1.0f}));

TEST_F(Hud, ApplyingTheScaleAgainDoesNotCompound) {
  store().setInt("HudScale", 150);
  loadLevel(5);
  behaviour<HudScale>("Canvas/DrivingExtras").Apply();
  // Scaling the already scaled button would give 126 * 1.5 = 189. Apply has to start from the
  // unscaled layout, which also lets it return to 84 below without a reload.
  EXPECT_NEAR(uiBoxOf(object("Canvas/GamePlayScreen/PauseButton")).w, 84 * 1.5f, 0.01f);
  store().setInt("HudScale", 100);
  behaviour<HudScale>("Canvas/DrivingExtras").Apply();
  EXPECT_NEAR(uiBoxOf(object("Canvas/GamePlayScreen/PauseButton")).w, 84, 0.01f);
}

// Reads the shared material by name. It must be registered already, as the result of find is used
// unchecked, so call this after loadLevel.
Color colorOf(const char* material) { return Assets<Material>::find(material)->color; }

TEST_F(Hud, ColourBlindSafeColoursAndBackToTheScenesOwn) {
  loadLevel(5);
  // The scene's own colours have to be noted before the setting goes on; they are what the last
  // part compares against.
  const Color checkpoint = colorOf("Checkpoint");
  const Color brake = colorOf("BrakeZone");
  const Color lamp = behaviour<Image>("Canvas/GamePlayScreen/BrakeZoneSign/Lamp").color;

  store().setInt("ColourBlindColours", 1);
  loadLevel(5);
  EXPECT_EQ(colorOf("Checkpoint"), Color(0.34f, 0.71f, 0.91f, 1));
  EXPECT_EQ(colorOf("BrakeZone"), Color(0.84f, 0.37f, 0.0f, 0.25f));
  EXPECT_EQ(behaviour<Image>("Canvas/GamePlayScreen/BrakeZoneSign/Lamp").color, Color(0.84f, 0.37f, 0.0f, 0.9f));
  frames(1);
  EXPECT_EQ(behaviour<Image>("Canvas/GamePlayScreen/HealthBarBack/HealthBar").color, Color(0.0f, 0.62f, 0.45f, 1));
  // Low enough for the bar to take its warning colour, which differs between the two palettes. The
  // bar is recoloured on the next frame, hence the frame before each look at it.
  main().health = 20;
  frames(1);
  EXPECT_EQ(behaviour<Image>("Canvas/GamePlayScreen/HealthBarBack/HealthBar").color, Color(0.9f, 0.6f, 0.0f, 1));

  // Materials outlive their scene: turned off, the scene's own colours come back.
  store().setInt("ColourBlindColours", 0);
  loadLevel(5);
  EXPECT_EQ(colorOf("Checkpoint"), checkpoint);
  EXPECT_EQ(colorOf("BrakeZone"), brake);
  EXPECT_EQ(behaviour<Image>("Canvas/GamePlayScreen/BrakeZoneSign/Lamp").color, lamp);
  main().health = 20;
  frames(1);
  EXPECT_EQ(behaviour<Image>("Canvas/GamePlayScreen/HealthBarBack/HealthBar").color, Color(0.9f, 0.2f, 0.15f, 1));
}

TEST_F(Hud, TheBrakeZoneSignLightsWhileABrakeZoneHoldsTheBus) {
  loadLevel(5);
  start();
  frames(1);
  EXPECT_FALSE(shown("Canvas/GamePlayScreen/BrakeZoneSign/Lamp"));
  // Set by hand, so no zone has to be driven through. The flag is static and does not go away with
  // the scene, which is one more reason to clear it again below.
  DataStorage::InBrakezone = true;
  frames(1);
  EXPECT_TRUE(shown("Canvas/GamePlayScreen/BrakeZoneSign/Lamp"));
  DataStorage::InBrakezone = false;
  frames(1);
  EXPECT_FALSE(shown("Canvas/GamePlayScreen/BrakeZoneSign/Lamp"));
}

TEST_F(Hud, OneThumbDrivingHoldsTheGasAndTakesThePedalAway) {
  store().setInt("OneThumbDriving", 1);
  loadLevel(5);
  start();
  frames(1);
  EXPECT_TRUE(DrivingInput::oneThumb());
  EXPECT_FALSE(shown("Canvas/GamePlayScreen/GasPedal"));
  EXPECT_TRUE(shown("Canvas/GamePlayScreen/BrakePedal"));
  // The player's own input, nothing pressed: the bus sets off by itself.
  GameInput input;
  input.install();
  // Two seconds at 60 frames a second. The empty input is fed in before each game frame, so the
  // throttle can come only from the one-thumb mode.
  for (int i = 0; i < 120; ++i) {
    input.frame(InputFrame{}, 1.0f / 60.0f);
    frames(1);
  }
  EXPECT_GT(main().Player->getBehaviour<VehicleController>()->speed(), 5.0f);
  input.uninstall();
  // Leaving the level leaves the mode with it.
  SceneManager::get().loadScene("MainMenu");
  frames(1);
  EXPECT_FALSE(DrivingInput::oneThumb());
}

TEST_F(Hud, TheGamepadRumblesOnCrashesAndLandingsWhenTheSettingAllows) {
  loadLevel(5);
  start();
  frames(1);
  // The count is kept outside the scene and may already hold earlier rumbles, so the checks are
  // relative to this reading.
  const int before = Rumble::count();
  main().LoseHealth(10);
  frames(1);
  ASSERT_EQ(Rumble::count(), before + 1);
  EXPECT_NEAR(Rumble::last().strength, 0.4f, 1e-4f) << "10 of the 25 points of a full crash";
  main().LoseHealth(60);
  frames(1);
  // 60 of 25 points would be 2.4; the strength is capped at 1.
  EXPECT_FLOAT_EQ(Rumble::last().strength, 1.0f);
  main().ReHealthAfterVideo();  // health back up: no crash
  frames(1);
  EXPECT_EQ(Rumble::count(), before + 2);
  // Take-off and landing fall in separate frames, and together they add one rumble, with the
  // landing's strength of 0.6.
  main().JumpAction(true);
  frames(1);
  main().JumpAction(false);
  frames(1);
  EXPECT_EQ(Rumble::count(), before + 3) << "the landing";
  EXPECT_FLOAT_EQ(Rumble::last().strength, 0.6f);

  // Switched off in mid-level with no reload, so the setting has to take effect during play.
  store().setInt("GamepadRumble", 0);
  main().LoseHealth(10);
  frames(1);
  EXPECT_EQ(Rumble::count(), before + 3);
}

}  // namespace
}  // namespace bd::test
