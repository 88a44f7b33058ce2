// SPDX-License-Identifier: Apache-2.0
// Where the player meets this work in the game's own scenes: a click on every button, the volume
// sliders, the camera rig and its buttons, the help panel, the hints and the ambient sound of the
// levels, and each small behaviour in at least one scene.
#include "extras_fixture.h"

#include "level/camera_control.h"
#include "level/level_complete_ui.h"
#include "level/main_script.h"
#include "platform/audio/model/audio_model.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "track/help.h"
#include "track/sound_manager.h"

#include <set>

namespace bd::test {
namespace {

// Loads the game's own scenes and checks what sits in them and how it answers input. Two tests
// walk the build list, load each scene in turn and look through all its objects. The others go on
// from the start-up scene: play() writes mode, level and vehicle to the shared stores, loads
// GamePlay, and the test then presses buttons or calls the main script and reads the result after
// some frames. The stores have to be filled before the load.
class ScenePlacementTest : public ExtrasTest {};

// Every object of the loaded scenes, hidden ones too.
std::vector<SceneObject*> everyObject() {
  // The list holds plain pointers and owns nothing, so the tests take a fresh one after each scene
  // load.
  std::vector<SceneObject*> out;
  for (Scene* s : SceneManager::get().loadedScenes()) s->forEachObject([&](SceneObject& o) { out.push_back(&o); });
  return out;
}

// The pedals and steering buttons are held while driving rather than clicked: they stay silent.
bool heldWhileDriving(const SceneObject& o) {
  // Matched on the exact object name: a renamed pedal would be reported as a button without a
  // click.
  static const std::set<std::string> held{"GasPedal", "BrakePedal", "SteerLeft", "SteerRight"};
  return held.count(o.name()) > 0;
}

// Gathers the paths of all silent buttons of a scene before it fails, so one run shows the whole
// list. The ButtonSound is looked for on the button's own object.
TEST_F(ScenePlacementTest, EveryButtonOfEverySceneClicks) {
  for (const BuildEntry& e : SceneManager::get().buildList()) {
    SCOPED_TRACE(e.name);
    std::string error;
    // ASSERT ends the whole test, so after a failed load the scenes further down the list are not
    // looked at.
    ASSERT_TRUE(SceneManager::get().loadNow(e, &error)) << error;
    std::vector<std::string> silent;
    for (SceneObject* o : everyObject())
      if (o->getBehaviour<Button>() && !o->getBehaviour<ButtonSound>() && !heldWhileDriving(*o)) silent.push_back(o->path());
    std::string all;
    for (const auto& p : silent) all += "\n  " + p;
    EXPECT_TRUE(silent.empty()) << silent.size() << " buttons without a click:" << all;
  }
}

TEST_F(ScenePlacementTest, EverySmallBehaviourSitsInAScene) {
  // Kept across all scenes, unlike the list in the click test: a type passes if it turns up once
  // anywhere.
  std::set<std::string> found;
  for (const BuildEntry& e : SceneManager::get().buildList()) {
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadNow(e, &error)) << error;
    for (SceneObject* o : everyObject())
      for (const auto& b : o->behaviours()) found.insert(b->typeInfo()->name);
  }
  // These must match the registered type names letter for letter, odd spellings included. EXPECT
  // lets one run report each missing type.
  for (const char* type : {"Rotation", "Rotation2", "Rotation3", "Rotation4", "RotaionDebug", "Demo", "Follow",
                           "GlowBrakeLight", "SCS", "CopyActive", "Test", "GrabPass", "CountDown", "HelpPanel",
                           "HelpThings", "HelpCollider", "SoundManager", "SoundSlider", "ButtonSound", "ApplySound",
                           "CameraControl", "VehicleCameraController"})
    EXPECT_TRUE(found.count(type)) << type << " is in no scene";
}

class GamePlaySceneTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    loadGameScene(0);
  }
  // Levels from 5 up run with SimpleMode "true" and mode 0, lower ones with "false" and mode 1, so
  // play(5) stores "true" and 0. A failed ASSERT leaves only this helper, not the calling test.
  static void play(int level, int vehicle = 0) {
    SettingsStore::instance().setString("SimpleMode", level >= 5 ? "true" : "false");
    DataStorage::CurrentMode(level >= 5 ? 0 : 1);
    DataStorage::current_level = level;
    DataStorage::current_vehicle = vehicle;
    SceneManager::get().loadScene("GamePlay");
    frames(2);
    ASSERT_NE(MainScript::Instance(), nullptr);
  }
  // Looks the player up on each call and does not check for null, so play() must have succeeded
  // first.
  static SceneObject& bus() { return *MainScript::Instance()->Player; }
  static VehicleCameraController& rig() { return behaviour<VehicleCameraController>("CameraRig"); }
  static std::string viewed() {
    Transform* t = rig().target.get();
    if (!t) return "<none>";
    for (int i = 0; i < bus().transform().childCount(); ++i)
      if (bus().transform().child(i) == t) return "child " + std::to_string(i);
    return t->object()->path();
  }
};

// The GamePlay scene carries the objects of all levels in GameThings, so one load is enough to
// check each of them.
TEST_F(GamePlaySceneTest, EveryLevelHasItsAmbientBed) {
  play(5);
  for (const LevelData& level : MainScript::Instance()->GameThings) {
    SCOPED_TRACE(level.Obj->name());
    SceneObject* bed = level.Obj->findChild("Ambient Sound");
    ASSERT_NE(bed, nullptr);
    EXPECT_TRUE(bed->getBehaviour<ApplySound>());
    AudioSource* source = bed->getBehaviour<AudioSource>();
    ASSERT_TRUE(source && source->clip);
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(source->clip->name.rfind("ambient_", 0), 0u);
    EXPECT_TRUE(source->loop);
  }
}

TEST_F(GamePlaySceneTest, TheFirstLevelsCarryHintsForEachStage) {
  play(5);
  const HelpThings* help = HelpThings::Instance();
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->HelpObj.size(), 5u) << "a hint for each stage";
  struct Case {
    int level;
    std::set<Stage> stages;
  };
  // Between them the rows name five different stages, as many as there are hint objects.
  const Case cases[] = {{0, {Stage::SpeedUp}},
                        {5, {Stage::SpeedUp, Stage::slow, Stage::Right, Stage::Traffic}},
                        {6, {Stage::SpeedUp, Stage::slow, Stage::Left}},
                        {7, {Stage::SpeedUp, Stage::slow, Stage::Right}}};
  for (const Case& c : cases) {
    // A set, so several colliders leading to the same stage count once and their order does not
    // matter.
    std::set<Stage> stages;
    MainScript::Instance()->GameThings[static_cast<std::size_t>(c.level)].Obj->forEachDescendant([&](SceneObject& o) {
      if (const HelpCollider* h = o.getBehaviour<HelpCollider>()) stages.insert(h->NextState);
    });
    EXPECT_EQ(stages, c.stages) << "level " << c.level;
  }
}

// One continuous drive in which each step builds on the view and mode left by the step before.
TEST_F(GamePlaySceneTest, TheRigFollowsTheChosenBusAndItsButtonsChangeTheView) {
  play(5, 3);
  ASSERT_TRUE(press("Canvas/StartPanel/StartButton"));
  frames(2);
  Camera* own = object("CameraRig").getBehaviour<Camera>();
  EXPECT_TRUE(rig().enabled());
  EXPECT_EQ(&bus(), findObject("Vehicles/Bus 3"));
  EXPECT_EQ(viewed(), "child 0");
  EXPECT_EQ(Camera::current(), own) << "the rig's camera draws the drive";
  EXPECT_FLOAT_EQ(own->farClipPlane, Camera::main()->farClipPlane);

  ASSERT_TRUE(press("Canvas/GamePlayScreen/CameraButtons/ViewButton"));
  frames(1);
  EXPECT_EQ(viewed(), "child 1");
  EXPECT_EQ(rig().mode, VehicleCameraController::Mode::Fixed);
  // The button and the C key each move the mode one step on: Fixed, SmoothFollow, MouseOrbit.
  ASSERT_TRUE(press("Canvas/GamePlayScreen/CameraButtons/CameraModeButton"));
  EXPECT_EQ(rig().mode, VehicleCameraController::Mode::SmoothFollow);
  frameWith(keyDown(Key::C));
  EXPECT_EQ(rig().mode, VehicleCameraController::Mode::MouseOrbit) << "the C key does what the button does";

  ASSERT_TRUE(press("Canvas/GamePlayScreen/CameraButtons/PassengerButton"));
  frames(1);
  EXPECT_EQ(viewed(), "child 6");
  EXPECT_TRUE(object("Canvas/GamePlayScreen/CameraButtons/PassengerGlance").activeSelf());
  // Long enough for the glance to end by itself. The view then has to return to child 1, the one
  // chosen before, and not to child 0.
  seconds(1.6f);
  EXPECT_EQ(viewed(), "child 1");
  EXPECT_FALSE(object("Canvas/GamePlayScreen/CameraButtons/PassengerGlance").activeSelf());

  MainScript::Instance()->JumpAction(true);
  frames(1);
  EXPECT_EQ(Camera::current(), Camera::main()) << "a jump shows through the jump's fixed camera";
  MainScript::Instance()->JumpAction(false);
  frames(1);
  EXPECT_EQ(Camera::current(), own);
}

TEST_F(GamePlaySceneTest, LeavingTheCompletePanelTakesItsBlurAlong) {
  play(5);
  ASSERT_TRUE(press("Canvas/StartPanel/StartButton"));
  MainScript::Instance()->OnLevelComplete(1);
  seconds(1.5f);
  ASSERT_TRUE(object("Canvas/LevelCompleteScreen").activeInHierarchy());
  EXPECT_TRUE(object("Canvas/CompleteBlur").activeSelf()) << "the blur comes with the complete panel";
  MainScript::Instance()->CanvasObj.LevelCompleteScreen->getBehaviour<LevelCompleteUI>()->ButtonPress("Home");
  // No frame has run since the press, so the blur can still be looked up and is only marked for
  // destruction.
  EXPECT_TRUE(object("Canvas/CompleteBlur").destroyPending()) << "and goes before the next scene loads";
}

}  // namespace
}  // namespace bd::test
