// SPDX-License-Identifier: Apache-2.0
// The small scene behaviours: turning props, followers, the brake-light glow, the panel link, the
// menu blur and the game-time countdown, each on a scene of a few objects.
#include "extras_fixture.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/data_storage.h"
#include "track/small_behaviours.h"

namespace bd::test {
namespace {

// Checks small scene behaviours one at a time, each on a scene of a few objects written as JSON in
// the test. A test loads its scene, changes a target, an input or a flag, lets frames run and
// compares the outcome with a value worked out by hand. Tables of cases reload the scene for each
// row where a fresh start matters. The time scale, the level flags and the input override are
// shared beyond a single scene, so they are put back after use.
class SmallBehavioursTest : public ExtrasTest {
 protected:
  // The override is set through a static function and belongs to no single scene. Clearing it here
  // also covers a test that stopped early on a failed ASSERT.
  void TearDown() override {
    VehicleController::setInputOverride(std::nullopt);
    ExtrasTest::TearDown();
  }
};

// Where a turning prop's own axes point after it has turned.
TEST_F(SmallBehavioursTest, PropsTurnAboutTheirOwnAxesAtTheirRateAndStandStillWhilePaused) {
  struct Case {
    const char* type;
    float var;
    Vec3 after1s;  // Euler angles after one second of game time
  };
  // The field var is in turns a second: 0.25 gives 0.25 * 360 = 90 degrees after one second, 0.2
  // gives 72. Rotation3 and Rotation4 turn the negative way.
  const Case cases[] = {
      {"Rotation", 0.25f, {0, 0, 90}},   // a quarter turn a second about Z
      {"Rotation2", 0.25f, {0, 90, 0}},  // about Y
      {"Rotation3", 0.2f, {0, -72, 0}},  // the other way: a turn in 5 s at the default rate
      {"Rotation4", 0.2f, {0, -72, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Tilted first, so a turn about the world's axes would come out differently.
    load(std::string(R"({"objects": [{"name": "Prop", "rotation": [30, 0, 0], "behaviours": [{"type": ")") + c.type +
         R"(", "fields": {"var": )" + std::to_string(c.var) + "}}]}]}");
    // Sets the tilt once more from a known quaternion, so the turn is measured from exactly this
    // value.
    const Quat start = quatFromEuler({30, 0, 0});
    object("Prop").transform().setLocalRotation(start);
    seconds(1.0f);
    // Multiplied on the right, the turn is about the prop's own tilted axes; the other order would
    // turn it about the world's.
    const Quat want = start * quatFromEuler(c.after1s);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.9999 allows an error of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(object("Prop").transform().localRotation(), want)), 0.9999f);
    Time::setTimeScale(0.0f);
    const Quat paused = object("Prop").transform().localRotation();
    seconds(1.0f);
    EXPECT_EQ(object("Prop").transform().localRotation(), paused) << "a paused game stops every turn";
    // The next case needs a running clock again.
    Time::setTimeScale(1.0f);
  }
}

TEST_F(SmallBehavioursTest, AFollowerTracksTheAxesItIsToldTo) {
  struct Case {
    const char* fields;
    Vec3 after;  // where it stands after the target moved to (10, 20, 30) and it had a second
  };
  // The target at (10, 20, 30) plus the offset (0, 2, -5) gives (10, 22, 25). An axis that is not
  // followed keeps its value from the start at (-4, 6, 7), and its part of the offset is ignored:
  // the 1 and 3 in the second row leave no trace.
  const Case cases[] = {
      {R"("FollowX": true, "FollowY": true, "FollowZ": true, "Offset": [0, 2, -5])", {10, 22, 25}},
      {R"("FollowY": true, "Offset": [1, 2, 3])", {-4, 22, 7}},  // only the height, offset included
      {R"("FollowX": true, "FollowZ": true, "Smooth": true, "Smoothspeed": 0)", {-4, 6, 7}},  // never moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    load(std::string(R"({"objects": [{"name": "Target"},
        {"name": "Follower", "position": [-4, 6, 7], "behaviours": [{"type": "Follow", "fields": {"Target": "Target", )") +
         c.fields + "}}]}]}");
    object("Target").transform().setPosition({10, 20, 30});
    seconds(1.0f);
    EXPECT_LT(glm::distance(object("Follower").transform().position(), c.after), 1e-3f);
  }
}

TEST_F(SmallBehavioursTest, ASmoothFollowerGoesPartOfTheWayEachFrameAndAForcedStopHoldsAtTheLevelsEnd) {
  load(R"({"objects": [{"name": "Target", "position": [0, 0, 60]},
      {"name": "Follower", "behaviours": [{"type": "Follow", "fields": {"Target": "Target", "FollowZ": true,
        "Smooth": true, "Smoothspeed": 6, "ForceStop": true}}]}]})");
  // Read from the scene instead of taken as 0, so the check holds even if the follower has already
  // moved.
  const float before = object("Follower").transform().position().z;
  frames(1);
  EXPECT_NEAR(object("Follower").transform().position().z, before + (60.0f - before) * 0.1f, 1e-3f)
      << "a tenth of the way left (6 a second at a frame of 1/60 s)";
  seconds(1.0f);
  const float near = object("Follower").transform().position().z;
  // Each frame leaves nine tenths of the gap. After sixty more frames that is 60 * 0.9^61, about
  // 0.1, so the follower stands just short of 60.
  EXPECT_GT(near, 59.0f);
  DataStorage::level_complete = true;
  // Far enough off that a follower still moving would show at once.
  object("Target").transform().setPosition({0, 0, 200});
  seconds(1.0f);
  EXPECT_FLOAT_EQ(object("Follower").transform().position().z, near) << "frozen from the frame the level completed";
  DataStorage::level_complete = false;
}

TEST_F(SmallBehavioursTest, ASkyDomeTravelsWithItsTransformAndDrifts) {
  load(R"({"objects": [{"name": "Camera", "position": [5, 40, -3]},
      {"name": "Dome", "behaviours": [{"type": "SCS", "fields": {"Player": "Camera", "CloudsSpeed": 30}}]},
      {"name": "Unset", "position": [1, 2, 3], "behaviours": [{"type": "SCS", "fields": {"CloudsSpeed": 30}}]}]})");
  seconds(1.0f);
  EXPECT_LT(glm::distance(object("Dome").transform().position(), Vec3(5, 40, -3)), 1e-4f);
  // CloudsSpeed is in degrees a second about Y. The tolerance is a little more than one frame's
  // turn, 30 / 60 = 0.5 degrees.
  EXPECT_NEAR(eulerFromQuat(object("Dome").transform().localRotation()).y, 30.0f, 0.6f);
  EXPECT_EQ(object("Unset").transform().position(), Vec3(1, 2, 3)) << "without a transform to follow it stays";
  EXPECT_EQ(object("Unset").transform().localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(SmallBehavioursTest, BrakeLightsGlowFromHalfABrake) {
  // The ground box is 1 high and centred at -0.5, so its top lies at height 0 and the bus has
  // something to stand on.
  load(R"({"materials": {"Lights": {"shader": "Standard"}}, "objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]},
      {"name": "Bus", "position": [0, 0.3, 0], "behaviours": [{"type": "Rigidbody", "fields": {"mass": 10000}},
        {"type": "BoxCollider", "fields": {"size": [2.5, 2.4, 11], "center": [0, 1.6, 0]}},
        {"type": "VehicleController"}, {"type": "GlowBrakeLight", "fields": {"BrakeLightMat": "Lights"}}]}]})");
  const auto lights = Assets<Material>::find("Lights");
  ASSERT_TRUE(lights);
  struct Case {
    float brake, handbrake;
    bool glows;
  };
  // Either brake lights the lamps from 0.5 on. The two are not added up: 0.2 with 0.49 stays dark
  // although the sum is 0.69.
  for (const Case c : {Case{0.5f, 0, true}, Case{0.49f, 0, false}, Case{0, 0.5f, true}, Case{0, 0, false},
                       Case{1, 1, true}, Case{0.2f, 0.49f, false}}) {
    VehicleController::setInputOverride(DriveInput{0, c.brake, 0, c.handbrake});
    frames(2);
    // The glow is a keyword on the shared material, so it is read there and not on the bus.
    EXPECT_EQ(lights->isKeywordEnabled("_EMISSION"), c.glows) << c.brake << " / " << c.handbrake;
  }
}

TEST_F(SmallBehavioursTest, APanelLinkShowsItsTargetAndTakesItAwayWhenThePanelGoes) {
  // The backdrop starts in the opposite state to the one expected, so in both rounds the check
  // proves that the link changed something.
  for (bool same : {true, false}) {
    SCOPED_TRACE(same);
    load(std::string(R"({"objects": [{"name": "Backdrop", "active": )") + (same ? "false" : "true") + R"(},
        {"name": "Panel", "active": false, "behaviours": [{"type": "CopyActive", "fields": {"target": "Backdrop", "Same": )" +
         (same ? "true" : "false") + "}}]}]}");
    object("Panel").setActive(true);
    // Read without running a frame: the link acts as the panel is switched on.
    EXPECT_EQ(object("Backdrop").activeSelf(), same);
    object("Panel").setActive(false);
    // The target is looked for only after a frame has run, which gives the destruction time to
    // take effect.
    frames(1);
    EXPECT_EQ(findObject("Backdrop"), nullptr) << "hiding the panel destroys its target";
    object("Panel").setActive(true);  // finds nothing to change
    frames(1);
    EXPECT_EQ(findObject("Backdrop"), nullptr);
  }
}

TEST_F(SmallBehavioursTest, TheMenuBlurDrawsWithAMaterialOfItsOwn) {
  load(R"({"materials": {"Plain": {"shader": "Unlit", "color": [0.2, 0.3, 0.4, 1]}}, "objects": [
      {"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
        {"name": "Blur", "behaviours": [{"type": "UiRect"}, {"type": "Image", "fields": {"material": "Plain"}},
          {"type": "GrabPass", "fields": {"Distortion": 3, "color": [0.5, 0.6, 0.7, 1]}}]},
        {"name": "NoMaterial", "behaviours": [{"type": "UiRect"}, {"type": "Image"}, {"type": "GrabPass"}]}]}]})");
  Image& image = behaviour<Image>("Canvas/Blur");
  const auto plain = Assets<Material>::find("Plain");
  ASSERT_TRUE(image.material);
  EXPECT_NE(image.material, plain) << "the shared material is left for the others who draw with it";
  ASSERT_TRUE(image.material->shader);
  EXPECT_EQ(image.material->shader->name, GrabPass::kShader);
  // Still the old shader name, which shows that only the copy was changed.
  EXPECT_EQ(plain->shaderName, "Unlit");
  EXPECT_FLOAT_EQ(image.material->getFloat("_Distortion"), 3.0f);
  EXPECT_EQ(image.material->getColor("_Color"), Color(0.5f, 0.6f, 0.7f, 1));
  // Changed after the start, to show that the field is not read just once.
  behaviour<GrabPass>("Canvas/Blur").Distortion = 1.5f;
  frames(1);
  EXPECT_FLOAT_EQ(image.material->getFloat("_Distortion"), 1.5f) << "set again every frame";
  EXPECT_FALSE(behaviour<Image>("Canvas/NoMaterial").material) << "an image without a material stays plain";
}

TEST_F(SmallBehavioursTest, TheCountdownCountsGameTimeAndCompletesOnce) {
  // Count starts inactive, so its time begins when the test switches it on.
  load(R"({"objects": [{"name": "Done"}, {"name": "Count", "active": false, "behaviours": [
      {"type": "CountDown", "fields": {"From": 3, "timeText": "Count/Text", "Circle": "Count/Circle",
        "OnStart": [{"target": "Done", "type": "SceneObject", "op": "SetActive", "args": [false]}],
        "OnComplete": [{"target": "Done", "type": "SceneObject", "op": "SetActive", "args": [true]}]}}],
      "children": [{"name": "Text", "behaviours": [{"type": "Text"}]},
                   {"name": "Circle", "behaviours": [{"type": "Image", "fields": {"type": "Filled"}}]}]}]})");
  object("Count").setActive(true);
  EXPECT_FALSE(object("Done").activeSelf()) << "OnStart runs as it starts";
  Text& text = behaviour<Text>("Count/Text");
  std::vector<std::string> shown;
  Time::setTimeScale(0.0f);
  // Longer than the whole countdown, so a clock that ignored the pause would have finished.
  seconds(5.0f);
  EXPECT_FLOAT_EQ(behaviour<CountDown>("Count").secondsLeft(), 3.0f) << "a paused game holds the countdown";
  Time::setTimeScale(1.0f);
  // Three seconds are 180 frames of 1/60 s. The limit of 200 leaves a small margin and ends the
  // loop if the countdown never completes.
  for (int i = 0; i < 200 && !object("Done").activeSelf(); ++i) {
    frames(1);
    // Notes the text only when it changes, so the list holds each number shown once and in order.
    if (shown.empty() || shown.back() != text.text) shown.push_back(text.text);
  }
  // The text shows whole seconds rounded down. After the first frame less than 3 s are left, so
  // "3" is never noted, and "0" stands for the last second.
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0"}));
  EXPECT_TRUE(object("Done").activeSelf());
  // Switched off by hand, so that a second run of OnComplete would show.
  object("Done").setActive(false);
  seconds(1.0f);
  EXPECT_FALSE(object("Done").activeSelf()) << "OnComplete runs once";
  object("Count").setActive(false);
  object("Count").setActive(true);
  // Half of the 3 seconds, so the circle stands at 0.5. The tolerance of 0.02 is 0.06 s, between
  // three and four frames.
  seconds(1.5f);
  EXPECT_NEAR(behaviour<Image>("Count/Circle").fillAmount(), 0.5f, 0.02f) << "shown again, it starts again";
}

TEST_F(SmallBehavioursTest, EitherCountdownRunsThroughAPauseOnlyOnRealTime) {
  struct Case {
    const char* type;
    const char* clock;  // the realTime field as the scene writes it ("" leaves the default)
    bool runsWhilePaused;
  };
  // The defaults are opposite: CountDown follows game time and ResumeTime real time. The realTime
  // field overrides either. The text goes in right after the number of From, so it brings its own
  // comma.
  const Case cases[] = {
      {"CountDown", "", false},
      {"CountDown", R"(, "realTime": true)", true},
      {"ResumeTime", "", true},
      {"ResumeTime", R"(, "realTime": false)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + c.clock);
    load(std::string(R"({"objects": [{"name": "Done", "active": false}, {"name": "Count", "active": false,
        "behaviours": [{"type": ")") + c.type + R"(", "fields": {"From": 1)" + c.clock + R"(,
          "OnComplete": [{"target": "Done", "type": "SceneObject", "op": "SetActive", "args": [true]}]}}]}]})");
    // Stopped before the countdown is switched on, so no game time passes in the first half.
    Time::setTimeScale(0.0f);
    object("Count").setActive(true);
    seconds(1.5f);
    EXPECT_EQ(object("Done").activeSelf(), c.runsWhilePaused);
    Time::setTimeScale(1.0f);
    // Enough for a clock that was held to run its full second. One that had already finished
    // leaves Done switched on.
    seconds(1.5f);
    EXPECT_TRUE(object("Done").activeSelf()) << "with the game running, every clock moves";
  }
}

}  // namespace
}  // namespace bd::test
