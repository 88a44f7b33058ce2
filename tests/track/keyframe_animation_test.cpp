// SPDX-License-Identifier: Apache-2.0
// The keyed animation that moves platforms: sampling of the keys and playing in game time.
#include "platform/animation/keyframe_animation.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace bd {
namespace {

// Checks keyed pose sampling first on a bare KeyframeAnimation, then on one loaded from a scene
// file and advanced by whole runtime frames. The sampling tests call sample() directly, so no
// clock or scene is involved. The play tests share the Runtime, SceneManager and Time state, which
// SetUp and TearDown reset around each test. Their expected poses follow from 60 frames making one
// second of game time at a time scale of 1.
PoseKey key(float time, Vec3 position, Vec3 rotation = Vec3(0)) { return PoseKey{time, position, rotation}; }

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(KeyframeSampling, EachWrapModeMapsTimeIntoTheKeys) {
  struct Case {
    AnimationWrap wrap;
    float t;
    Vec3 position;
  };
  KeyframeAnimation a;
  a.keys = {key(0, {0, 0, 0}), key(2, {10, 0, 0}), key(3, {10, 5, 0})};
  for (const Case& c : {
           Case{AnimationWrap::Once, -1.0f, {0, 0, 0}}, Case{AnimationWrap::Once, 1.0f, {5, 0, 0}},
           Case{AnimationWrap::Once, 2.5f, {10, 2.5f, 0}}, Case{AnimationWrap::Once, 9.0f, {10, 5, 0}},
           Case{AnimationWrap::Loop, 3.0f, {0, 0, 0}}, Case{AnimationWrap::Loop, 4.0f, {5, 0, 0}},
           Case{AnimationWrap::Loop, -1.0f, {10, 0, 0}}, Case{AnimationWrap::PingPong, 2.5f, {10, 2.5f, 0}},
           Case{AnimationWrap::PingPong, 4.0f, {10, 0, 0}}, Case{AnimationWrap::PingPong, 5.5f, {2.5f, 0, 0}},
           Case{AnimationWrap::PingPong, 6.0f, {0, 0, 0}}, Case{AnimationWrap::PingPong, 7.0f, {5, 0, 0}}}) {
    // The keys span 3 s. Loop at -1 s wraps forward to 2 s, which is x 10. PingPong at 5.5 s has
    // turned back and reads 6 - 5.5 = 0.5 s, a quarter of the way to x 10, so 2.5.
    a.wrap = c.wrap;
    SCOPED_TRACE(testing::Message() << "wrap " << static_cast<int>(c.wrap) << " at " << c.t << " s");
    expectNear(a.sample(c.t).position, c.position);
  }
}

TEST(KeyframeSampling, NoKeysOrOneKeyHoldAPose) {
  KeyframeAnimation a;
  expectNear(a.sample(3.0f).position, Vec3(0));
  a.keys = {key(1, {4, 5, 6})};
  for (float t : {0.0f, 1.0f, 50.0f}) expectNear(a.sample(t).position, {4, 5, 6});
}

TEST(KeyframeSampling, RotationsBlendAlongTheShorterArc) {
  KeyframeAnimation a;
  a.keys = {key(0, {0, 0, 0}, {0, 350, 0}), key(1, {0, 0, 0}, {0, 30, 0})};
  // From 350° to 30° is 40° forward; half of that gives 370°, which must be reported as 10°.
  EXPECT_NEAR(a.sample(0.5f).rotation.y, 10.0f, 1e-3f);  // through 0°, not back through 180°
}

// ---- playing in a scene ---------------------------------------------------------------------

class KeyframePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    // Has to come before loadFile, which builds the Lift's behaviour from the type name in the
    // JSON.
    registerAnimationTypes();
    // A lift under a moved parent; its keys are in the wrong order in the file.
    const auto file = std::filesystem::path(::testing::TempDir()) /
                      ("keyframe_scene." + std::to_string(::getpid()) + "." +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before loadFile reads it.
    std::ofstream(file) << R"({"objects": [
      {"name": "Shaft", "position": [100, 0, 0], "children": [
        {"name": "Lift", "behaviours": [{"type": "KeyframeAnimation", "enabled": false, "fields": {
          "wrap": "PingPong", "animateRotation": true,
          "keys": [{"time": 2, "position": [0, 10, 0], "rotation": [0, 90, 0]}, {"time": 0, "position": [0, 0, 0]}]}}]}]}
    ]})";
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(file, "Test", 0, &error)) << error;
    lift = findObject("Lift");
    // A failed ASSERT leaves SetUp here, before the null pointer would be used.
    ASSERT_NE(lift, nullptr);
    anim = lift->getBehaviour<KeyframeAnimation>();
  }
  void TearDown() override {
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    // The time scale is global; a test that ends early at 0 would otherwise freeze the next one.
    Time::setTimeScale(1.0f);
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) Runtime::get().frame();
  }
  SceneObject* lift = nullptr;
  KeyframeAnimation* anim = nullptr;
};

TEST_F(KeyframePlayTest, ADisabledAnimationStandsStillUntilEnabled) {
  frames(120);
  EXPECT_EQ(anim->time(), 0.0f);
  EXPECT_EQ(lift->transform().position(), Vec3(100, 0, 0));
  anim->setEnabled(true);
  frames(60);  // one second of game time
  EXPECT_NEAR(anim->time(), 1.0f, 1e-4f);
  expectNear(lift->transform().position(), {100, 5, 0});  // keys are relative to the parent
  EXPECT_NEAR(lift->transform().eulerAngles().y, 45.0f, 0.01f);
  frames(120);
  // The clock is now at 3 s on keys 2 s long, so PingPong reads 4 - 3 = 1 s, the same height as on
  // the way up.
  expectNear(lift->transform().position(), {100, 5, 0});  // on its way back down
}

TEST_F(KeyframePlayTest, ItPlaysInGameTimeAtItsOwnRate) {
  anim->setEnabled(true);
  Time::setTimeScale(0.0f);
  frames(60);
  EXPECT_EQ(anim->time(), 0.0f);
  Time::setTimeScale(0.5f);
  frames(60);
  EXPECT_NEAR(anim->time(), 0.5f, 1e-4f);
  Time::setTimeScale(1.0f);
  anim->speed = 2.0f;
  // 15 frames are 0.25 s of game time; at speed 2 they add 0.5 s to the 0.5 s already played.
  frames(15);
  EXPECT_NEAR(anim->time(), 1.0f, 1e-4f);
  expectNear(lift->transform().position(), {100, 5, 0});
  anim->setEnabled(false);
  frames(30);
  EXPECT_NEAR(anim->time(), 1.0f, 1e-4f);
  // Disabling keeps the time reached, so without this the lift would go on from 1 s.
  anim->Rewind();
  anim->setEnabled(true);
  frames(1);
  // One frame at speed 2 plays 2/60 s of the 2 s climb to y 10, about 0.167.
  EXPECT_NEAR(lift->transform().position().y, 10.0f * (2.0f / 60.0f) / 2.0f, 1e-4f);
}

}  // namespace
}  // namespace bd
