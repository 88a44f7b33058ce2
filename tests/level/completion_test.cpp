// SPDX-License-Identifier: Apache-2.0
// Completing and failing a level on the real gameplay scene: progress and stars, the panels, the
// review prompt's rule, and where the screen's buttons lead.
#include "gameplay_fixture.h"

#include "platform/core/time.h"
#include "platform/services/review_prompt.h"

namespace bd::test {
namespace {

// Mode 0 runs from level 5 to 14 and stores progress counted from 0, so its newest level is the
// stored value + 5. Mode 1 runs from 0 to 4 and its newest level is the stored value itself.
struct ProgressCase {
  int mode;
  int level;
  int levelKey;    // "Level" (simple) or "Level2" (stairs) before
  int levelAfter;  // ... after completion
  const char* panel;  // the panel shown after the delay
  int mode2;       // "Mode2Availability" after
};

class ProgressTest : public GamePlayTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, CompletionAdvancesOnlyTheNewestLevel) {
  const ProgressCase& c = GetParam();
  chooseMode(c.mode);
  // Each mode keeps its progress under its own key, so the test must set and read the one that
  // belongs to the chosen mode.
  const char* key = c.mode == 0 ? "Level" : "Level2";
  SettingsStore::instance().setInt(key, c.levelKey);
  loadLevel(c.level);
  start();
  frames(5);
  // The argument is the delay in seconds before the panel. Progress, stars and the stopped clock
  // are checked straight away, since they must not wait for it.
  main().OnLevelComplete(1);
  EXPECT_TRUE(DataStorage::level_complete);
  EXPECT_EQ(SettingsStore::instance().getInt(key), c.levelAfter);
  EXPECT_EQ(DataStorage::Stars(c.level), 3);
  // The same stars are read from the store under their literal key, here "Stars 5" for level 5,
  // which pins the name that saved games rely on.
  EXPECT_EQ(SettingsStore::instance().getInt("Stars " + std::to_string(c.level)), 3);
  EXPECT_EQ(DataStorage::Mode2Availability(), c.mode2);
  EXPECT_FALSE(shown("GamePlayScreen"));
  EXPECT_FALSE(TimeSystem::running());
  EXPECT_FLOAT_EQ(main().Player->getBehaviour<VehicleController>()->audioVolume(), 0.0f);
  // The panel comes after t = 1 s of game time, not before.
  seconds(0.9f);
  // Looked at 0.9 s and again at 1.1 s, one on each side of the delay.
  EXPECT_FALSE(shown(c.panel));
  seconds(0.2f);
  EXPECT_TRUE(shown(c.panel));
  for (const char* other : {"LevelCompleteScreen", "AllLevelComplete", "StuntModeComplete"}) {
    // Compared as strings, because comparing two const char pointers would compare addresses.
    if (std::string(other) != c.panel) {
      EXPECT_FALSE(shown(other)) << other;
    }
  }
}

// Has to stay in the namespace of ProgressCase for GoogleTest to find it when it names a case.
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << "mode " << c.mode << " level " << c.level; }

// Traced: level 9 with 4 stored is the newest, 4 + 5 = 9, so 5 is stored. Level 14 with 9 stored
// is also the newest, but no level follows, so the value stays and Mode2Availability becomes 1
// instead. Stairs level 4 likewise keeps its 4 and opens its own final panel.
INSTANTIATE_TEST_SUITE_P(
    Levels, ProgressTest,
    ::testing::Values(ProgressCase{0, 5, 0, 1, "LevelCompleteScreen", 0},   // the first simple level
                      ProgressCase{0, 9, 4, 5, "LevelCompleteScreen", 0},
                      ProgressCase{0, 7, 4, 4, "LevelCompleteScreen", 0},   // a replay: 7 != 4 + 5
                      ProgressCase{0, 14, 9, 9, "StuntModeComplete", 1},    // the last simple level
                      ProgressCase{1, 0, 0, 1, "LevelCompleteScreen", 0},   // the first stairs level
                      ProgressCase{1, 2, 4, 4, "LevelCompleteScreen", 0},   // a stairs replay
                      ProgressCase{1, 4, 4, 4, "AllLevelComplete", 0}));    // the last stairs level

TEST_F(GamePlayTest, CompletionPaysTheRewardIntoTheLabels) {
  DataStorage::Cash(1000);
  loadLevel(6);
  const int reward = main().GameThings[6].RewardCash;
  // Fatal, because the literal amounts below are worked out from it: 1000 + 300 = 1300.
  ASSERT_EQ(reward, 300);
  start();
  main().OnLevelComplete(1);
  EXPECT_EQ(DataStorage::Cash(), 1300);
  // No frame has run since the completion, so the labels carry the final amounts from the start.
  EXPECT_EQ(textOf("CashText"), "300$");
  EXPECT_EQ(textOf("TotalCash"), "1300$");
}

TEST_F(GamePlayTest, ReviewPromptFromTheSecondCompletionInARow) {
  loadLevel(5);
  ReviewPrompt* prompt = ReviewPrompt::find();
  ASSERT_NE(prompt, nullptr) << "the gameplay scene carries a review prompt";
  start();
  main().OnLevelComplete(1);
  // "Comp" counts completions in a row, and the prompt is asked for once it reaches 2.
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 1);
  EXPECT_EQ(prompt->timesShown(), 0);

  loadLevel(6);
  // The load brought in a new prompt object, so the old pointer must not be used. Its own count
  // starts at 0, which is why 1 is expected here.
  prompt = ReviewPrompt::find();
  start();
  main().OnLevelComplete(1);
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 2);
  EXPECT_EQ(prompt->timesShown(), 1);
  EXPECT_TRUE(prompt->visible());

  // A failure between completions starts the count again.
  loadLevel(7);
  start();
  main().OnLevelFail("Time Up", 0);
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 0);
  loadLevel(7);
  prompt = ReviewPrompt::find();
  start();
  main().OnLevelComplete(1);
  EXPECT_EQ(prompt->timesShown(), 0);
  EXPECT_FALSE(prompt->visible());
}

TEST_F(GamePlayTest, NoReviewPromptInTheScenesMeansNoneIsAsked) {
  // Far enough along that this completion would ask for a prompt if there were one.
  SettingsStore::instance().setInt("Comp", 5);
  loadLevel(5);
  // The immediate form is needed because find() must already come back empty on the next line.
  SceneObject::destroyImmediate(&object("ReviewPrompt"));
  ASSERT_EQ(ReviewPrompt::find(), nullptr);
  start();
  main().OnLevelComplete(1);
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 6);
  seconds(1.1f);
  EXPECT_TRUE(shown("LevelCompleteScreen")) << "the flow goes on without a prompt";
}

// Pairs the reason given to OnLevelFail with the one hint it should bring up.
struct FailCase {
  const char* reason;
  const char* hint;  // nullptr: none
};

class FailTest : public GamePlayTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailTest, FailureShowsItsHintAndThePanel) {
  // Starts above zero so that the reset to 0 by the failure can be seen.
  SettingsStore::instance().setInt("Comp", 3);
  loadLevel(8);
  start();
  main().OnLevelFail(GetParam().reason, 0.5f);
  EXPECT_FALSE(shown("GamePlayScreen"));
  EXPECT_FALSE(TimeSystem::running());
  // timerscript has a running flag of its own beside the level clock, and a failure has to stop
  // both.
  EXPECT_FALSE(timerscript::instance->timeOn);
  EXPECT_EQ(SettingsStore::instance().getInt("Comp"), 0);
  seconds(0.55f);
  EXPECT_TRUE(shown("LevelFailScreen"));
  // All three hints are checked each time, so a wrong extra hint fails too. With a null hint the
  // && stops before the string comparison, and every hint must be hidden.
  for (const char* h : {"FailHintTime", "FailHintHealth", "FailHintFall"})
    EXPECT_EQ(shown(h), GetParam().hint && std::string(h) == GetParam().hint) << h;
  EXPECT_FLOAT_EQ(main().Player->getBehaviour<VehicleController>()->audioVolume(), 0.0f);
}

// Reasons match exactly, including case: "on fall" brings up the panel without a hint, just as an
// empty reason does.
INSTANTIATE_TEST_SUITE_P(Reasons, FailTest,
                         ::testing::Values(FailCase{"Time Up", "FailHintTime"}, FailCase{"Low Health", "FailHintHealth"},
                                           FailCase{"On Fall", "FailHintFall"}, FailCase{"on fall", nullptr},
                                           FailCase{"", nullptr}));

// levelAfter is the current level once the button has been followed: NextButton adds one, restart
// and home leave it alone.
struct NavCase {
  const char* button;  // pressed on a panel
  int level;
  const char* scene;   // loaded next
  int levelAfter;
};

class NavigationTest : public GamePlayTest, public ::testing::WithParamInterface<NavCase> {};

// The complete panel's buttons (no rating at these levels: "Rate_Us" is 1).
TEST_P(NavigationTest, ButtonsLeadToTheirScenes) {
  const NavCase& c = GetParam();
  DataStorage::Rating(1);
  loadLevel(c.level);
  start();
  main().OnLevelComplete(0);
  frames(2);
  main().levelCompleteScreen(0);  // a second ask shows the same panel
  // Opens the buttons directly, so the test need not wait for the reward to finish counting.
  main().CanvasObj.LevelCompleteScreen->getBehaviour<LevelCompleteUI>()->OpenCompleteButtons();
  ASSERT_TRUE(press(c.button)) << c.button;
  frames(1);
  EXPECT_EQ(sceneName(), c.scene);
  EXPECT_EQ(DataStorage::current_level, c.levelAfter);
  // Whatever the panels did to the time scale, the next scene must start at normal speed.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
}

// Levels 6 and 9 lead to EnvSelection, while 5 and 10 stand for the levels that go to Selection.
INSTANTIATE_TEST_SUITE_P(Targets, NavigationTest,
                         ::testing::Values(NavCase{"NextButton", 6, "EnvSelection", 7},
                                           NavCase{"NextButton", 9, "EnvSelection", 10},
                                           NavCase{"NextButton", 5, "Selection", 6},
                                           NavCase{"NextButton", 10, "Selection", 11},
                                           NavCase{"CompleteRestartButton", 5, "GamePlay", 5},
                                           NavCase{"CompleteHomeButton", 5, "MainMenu", 5}));

TEST_F(GamePlayTest, FinalPanelsNeverLeadToTheNextLevel) {
  loadLevel(14);
  // Reads the actions wired to each button instead of pressing them, so a button added to these
  // panels later is covered without a change here.
  for (const char* panel : {"AllLevelComplete", "StuntModeComplete"}) {
    SceneObject& root = object(panel);
    root.forEachDescendant([&](SceneObject& o) {
      if (auto* b = o.getBehaviour<Button>())
        for (const Action& a : b->onClick.actions()) {
          EXPECT_NE(a.opName, "NextLevelButton") << o.path();
        }
    });
  }
  // The last simple level's panel leads to the mode selection.
  start();
  main().OnLevelComplete(0);
  frames(1);
  ASSERT_TRUE(press("StuntModesButton"));
  frames(1);
  EXPECT_EQ(sceneName(), "ModeSelection");
  // Level 14 is the last simple level, so leaving its panel must not move on to a level 15.
  EXPECT_EQ(DataStorage::current_level, 14);
}

TEST_F(GamePlayTest, FailPanelButtonsRestartOrGoHome) {
  loadLevel(5);
  start();
  main().OnLevelFail("Time Up", 0);
  frames(1);
  ASSERT_TRUE(press("FailRestartButton"));
  frames(1);
  EXPECT_EQ(sceneName(), "GamePlay");
  EXPECT_TRUE(log::contains("Plugin not initilized...")) << "the restart asks for an interstitial";
  EXPECT_FALSE(DataStorage::level_complete);
  // main() is called again here and gives the controller of the restarted scene, so nothing may be
  // kept from before the restart.
  main().OnLevelFail("Time Up", 0);
  frames(1);
  ASSERT_TRUE(press("FailHomeButton"));
  frames(1);
  EXPECT_EQ(sceneName(), "MainMenu");
}

TEST_F(GamePlayTest, JumpCameraReturnsOnlyWhileTheLevelRuns) {
  loadLevel(5);
  start();
  VehicleCamera* cam = VehicleCamera::find();
  ASSERT_NE(cam, nullptr);
  main().JumpAction(true);
  EXPECT_TRUE(main().IsJumping);
  EXPECT_EQ(cam->mode(), VehicleCamera::Mode::Fixed);
  main().JumpAction(false);
  EXPECT_FALSE(main().IsJumping);
  EXPECT_EQ(cam->mode(), VehicleCamera::Mode::ThirdPerson);
  main().JumpAction(true);
  // Completes in the middle of a jump. The JumpAction(false) that follows still clears the flag
  // but must not hand the camera back to the player's view.
  main().OnLevelComplete(5);
  main().JumpAction(false);
  EXPECT_FALSE(main().IsJumping);
  EXPECT_EQ(cam->mode(), VehicleCamera::Mode::Fixed) << "after completion the camera stays fixed";
}

TEST_F(GamePlayTest, StairsFinishGlidesTheCameraAndRunsTheBaysActions) {
  loadLevel(5);
  start();
  SceneObject* goal = SceneObject::create("FinishView");
  goal->transform().setPosition({40, 20, 40});
  // The glide ends at this transform, so it is set before the finish starts.
  main().CampPos = &goal->transform();
  // Gives OC an effect that can be seen: the parking UI turns on when the list runs.
  main().OC.add(&object("ParkingUI"), "SceneObject", "SetActive", {Json(true)});
  SceneObject& cam = object("Main Camera");
  const float before = glm::distance(cam.transform().position(), goal->transform().position());
  main().stairsFinish();
  // The camera's own behaviour is off during the glide, so that only the glide places the camera.
  EXPECT_FALSE(main().Camera->enabled());
  EXPECT_TRUE(main().stairsFinishGliding());
  seconds(1.9f);
  // At 1.9 s the camera has covered more than 70% of the way while OC has not yet run. The second
  // wait ends at 2.1 s, just past the moment it does.
  EXPECT_LT(glm::distance(cam.transform().position(), goal->transform().position()), before * 0.3f);
  EXPECT_FALSE(shown("ParkingUI"));
  seconds(0.2f);
  EXPECT_TRUE(shown("ParkingUI")) << "OC runs 2 s after the finish began";
}

TEST_F(GamePlayTest, InterstitialsWaitForTheAdvertStartUp) {
  loadLevel(5);
  // With no advert facade started, the request ends in a log line and the level carries on.
  main().ShowAd(3);
  EXPECT_TRUE(log::contains("Plugin not initilized..."));
}

}  // namespace
}  // namespace bd::test
