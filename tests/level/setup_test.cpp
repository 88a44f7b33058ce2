// SPDX-License-Identifier: Apache-2.0
// Level set-up on the real gameplay scene: the clock by mode and difficulty, the chosen bus, the
// start control, the sky and the view distance.
#include "gameplay_fixture.h"

#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/render/model/render_model.h"

namespace bd::test {
namespace {

struct ClockCase {
  const char* simpleMode;  // nullptr: key missing
  const char* difficulty;  // nullptr: key missing
  float seconds;           // the clock's allowance; 0 when no time is set
};

class LevelTimeTest : public GamePlayTest, public ::testing::WithParamInterface<ClockCase> {};

// Level index 7 has an allowance of 300 s in the gameplay scene.
TEST_P(LevelTimeTest, AllowanceFollowsModeAndDifficulty) {
  const ClockCase& c = GetParam();
  SettingsStore& prefs = SettingsStore::instance();
  prefs.deleteKey("SimpleMode");
  if (c.simpleMode) prefs.setString("SimpleMode", c.simpleMode);
  if (c.difficulty) prefs.setString("CurrentDifficulty", c.difficulty);
  loadLevel(7);
  ASSERT_EQ(main().GameThings[7].Time, 300);
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), c.seconds);
  EXPECT_FALSE(TimeSystem::running()) << "the clock waits for the start";
  // After the start the driving screen shows the clock counting down from the allowance.
  start();
  frames(1);
  if (c.seconds > 1) {
    EXPECT_TRUE(shown("GamePlayScreen"));
    EXPECT_EQ(textOf("TimeText"), clockText(c.seconds - 1.0f / 60.0f));
    EXPECT_FALSE(shown("WatchVideoScreen"));
  } else {
    // No time set: the first running frame ends in the time-up offer.
    EXPECT_TRUE(shown("WatchVideoScreen"));
    EXPECT_FALSE(shown("GamePlayScreen"));
    EXPECT_TRUE(DataStorage::Level_Fail);
  }
}

void PrintTo(const ClockCase& c, std::ostream* os) {
  *os << "SimpleMode=" << (c.simpleMode ? c.simpleMode : "(missing)")
      << " CurrentDifficulty=" << (c.difficulty ? c.difficulty : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(ModesAndDifficulties, LevelTimeTest,
                         ::testing::Values(ClockCase{"true", "Easy", 300}, ClockCase{"true", "Normal", 240},
                                           ClockCase{"true", "Hard", 210}, ClockCase{"true", nullptr, 300},
                                           ClockCase{"true", "hard", 0}, ClockCase{"true", "", 0},
                                           ClockCase{"false", "Hard", 300}, ClockCase{"false", nullptr, 300},
                                           ClockCase{"yes", "Easy", 0}, ClockCase{nullptr, "Easy", 0}));

TEST_F(GamePlayTest, SetUpWaitsForTheStartWithTheChosenBusAtTheStart) {
  loadLevel(7, 3);
  MainScript& m = main();
  ASSERT_TRUE(m.Player);
  EXPECT_EQ(m.Player->name(), "Bus 3");
  for (int n = 0; n < 9; ++n) EXPECT_EQ(m.AllPlayers[n]->activeSelf(), n == 3) << n;
  const Vec3 startAt = m.GameThings[7].StartingPosition->position();
  EXPECT_NEAR(glm::distance(m.Player->transform().position(), startAt), 0.0f, 0.05f);
  EXPECT_EQ(m.PreviousCheckPoint.get(), m.GameThings[7].StartingPosition.get());
  for (int i = 0; i < 15; ++i) EXPECT_EQ(m.GameThings[i].Obj->activeSelf(), i == 7) << i;
  EXPECT_FALSE(shown("GamePlayScreen"));
  EXPECT_FALSE(shown("ParkingUI"));
  EXPECT_FALSE(shown("ResumeCount"));
  EXPECT_FALSE(shown("canvas2"));
  EXPECT_FALSE(shown("Environment")) << "the stairs scenery stays hidden in the simple mode";
  EXPECT_TRUE(shown("StartButton"));
  EXPECT_EQ(textOf("StartTitle"), "Level 3");
  EXPECT_FLOAT_EQ(m.health, 100.0f);
  auto* bus = m.Player->getBehaviour<VehicleController>();
  ASSERT_NE(bus, nullptr);
  EXPECT_FALSE(bus->engineOn());
  EXPECT_TRUE(DataStorage::AutoBraking);
  EXPECT_TRUE(log::contains("Level: 7"));

  // The start shows the driving screen and its overlay, starts the clock and the engine.
  frames(30);
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), 300.0f) << "the clock stands still before the start";
  start();
  frames(1);
  EXPECT_FALSE(shown("StartPanel"));
  EXPECT_TRUE(shown("GamePlayScreen"));
  EXPECT_TRUE(shown("canvas2"));
  EXPECT_TRUE(bus->engineOn());
  EXPECT_TRUE(TimeSystem::running());
  EXPECT_TRUE(timerscript::instance && timerscript::instance->requested()) << "a countdown of 0 asks at once";
  EXPECT_TRUE(log::contains("Timecheck"));
  frames(59);
  EXPECT_EQ(textOf("TimeText"), "04:59");
  EXPECT_EQ(textOf("LevelText"), "Level 3");
  // The cash label follows the stored balance every frame.
  DataStorage::Cash(1234);
  frames(1);
  EXPECT_EQ(textOf("CashLabel"), "1234$");
}

TEST_F(GamePlayTest, StairsLevelsShowTheirSceneryAndNumbers) {
  chooseMode(1);
  loadLevel(2);
  EXPECT_TRUE(shown("Environment"));
  EXPECT_EQ(textOf("StartTitle"), "Level 3");
  EXPECT_FLOAT_EQ(TimeSystem::remaining(), static_cast<float>(main().GameThings[2].Time));
  // Stairs levels use the second cubemap whatever the environment.
  EXPECT_EQ(main().skyBox_material->getTexture("_Tex")->name, "sky_dusk");
}

TEST_F(GamePlayTest, DrivingInputButtonsDisableTheActiveOne) {
  DataStorage::DrivingSelection(1);
  loadLevel(5);
  auto interactable = [](const char* n) { return object(n).getBehaviour<Button>()->interactable; };
  EXPECT_EQ(VehicleController::mobileInput(), MobileInputMode::SteeringWheel);
  EXPECT_TRUE(interactable("InputTouch"));
  EXPECT_FALSE(interactable("InputWheel"));
  EXPECT_TRUE(interactable("InputTilt"));
  start();
  ASSERT_TRUE(press("InputTilt"));
  EXPECT_EQ(VehicleController::mobileInput(), MobileInputMode::Tilt);
  EXPECT_EQ(DataStorage::DrivingSelection(), 2);
  EXPECT_FALSE(interactable("InputTilt"));
  EXPECT_FALSE(press("InputTilt")) << "the active input cannot be pressed again";
  // An unknown input is stored but changes neither the controller nor the buttons.
  main().CarControl(7);
  EXPECT_EQ(DataStorage::DrivingSelection(), 7);
  EXPECT_EQ(VehicleController::mobileInput(), MobileInputMode::Tilt);
  EXPECT_FALSE(interactable("InputTilt"));
}

struct SkyCase {
  int env;
  const char* sky;      // the scene's sky material after set-up
  const char* texture;  // its "_Tex"
  float farClip;
};

class SkyTest : public GamePlayTest, public ::testing::WithParamInterface<SkyCase> {};

TEST_P(SkyTest, EnvironmentPicksSkyAndViewDistance) {
  const SkyCase& c = GetParam();
  DataStorage::Current_Env(c.env);
  loadLevel(6);
  ASSERT_TRUE(RenderSettings::skybox());
  EXPECT_EQ(RenderSettings::skybox()->name, c.sky);
  EXPECT_EQ(RenderSettings::skybox()->getTexture("_Tex")->name, c.texture);
  EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, c.farClip);
  if (c.env == 1) {
    // The sky of environment 1 turns with the seconds since the program started.
    frames(10);
    EXPECT_FLOAT_EQ(RenderSettings::skybox()->getFloat("_Rotation"), static_cast<float>(Time::realtimeSinceStartup()));
  }
}

// The scene's camera starts with a far clip of 2000 m; environment 3 and unknown ones leave it.
INSTANTIATE_TEST_SUITE_P(Environments, SkyTest,
                         ::testing::Values(SkyCase{0, "SkyDay", "sky_day", 2000}, SkyCase{1, "SkyEnv1", "sky_space", 2000},
                                           SkyCase{2, "SkyDay", "sky_dusk", 30000},
                                           SkyCase{3, "SkyDay", "sky_night_city", 2000}));

TEST_F(GamePlayTest, UnknownEnvironmentLeavesSkyAndViewDistance) {
  DataStorage::Current_Env(2);
  loadLevel(6);
  DataStorage::Current_Env(9);
  SceneManager::get().loadScene("GamePlay");
  frames(1);
  // The sky texture was edited by the previous load and stays; the far clip is the scene's.
  EXPECT_EQ(RenderSettings::skybox()->getTexture("_Tex")->name, "sky_dusk");
  EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, 2000.0f);
}

class MemoryTest : public GamePlayTest, public ::testing::WithParamInterface<std::pair<int, float>> {};

TEST_P(MemoryTest, SmallDevicesGetAShortViewDistance) {
  Device::overrideMemoryMB(GetParam().first);
  DataStorage::Current_Env(2);
  loadLevel(9);
  EXPECT_FLOAT_EQ(Camera::main()->farClipPlane, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Threshold, MemoryTest,
                         ::testing::Values(std::pair{2024, 300.0f}, std::pair{2025, 30000.0f}, std::pair{1024, 300.0f}));

}  // namespace
}  // namespace bd::test
