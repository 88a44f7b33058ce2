// SPDX-License-Identifier: Apache-2.0
// Jump ramps and moving platforms on the test track.
#include "track_fixture.h"

#include "track/jump_control.h"

#include <algorithm>

namespace bd::test {
namespace {

constexpr float kRampStart = 420.0f;  // z where the jump trigger begins
constexpr float kRampEnd = 444.0f;    // and ends; road A goes on to 452

class JumpTest : public TrackTest {
 protected:
  ParabolicPathFollower& arc() { return behaviour<ParabolicPathFollower>("Track/JumpArc"); }
  JumpControl& ramp() { return behaviour<JumpControl>("Track/JumpRamp"); }
  VehicleCamera& camera() { return *VehicleCamera::find(); }
  Transform& fixedCamera() { return object("FixedCamera").transform(); }
  static float front() { return busPosition().z + kHalfBus; }
  static float rear() { return busPosition().z - kHalfBus; }

  // What the player saw on the way through the ramp, and how fast the bus went in and out.
  struct Run {
    float entrySpeed = -1, exitSpeed = -1;
    bool cameraCut = false, jumped = false, flew = false;
    void watch(JumpTest& t) {
      if (entrySpeed < 0 && front() >= kRampStart) entrySpeed = speed();
      if (exitSpeed < 0 && rear() >= kRampEnd) exitSpeed = speed();
      if (entrySpeed >= 0 && exitSpeed < 0) fastest = std::max(fastest, speed());
      cameraCut = cameraCut || t.camera().mode() == VehicleCamera::Mode::Fixed;
      jumped = jumped || t.main().IsJumping;
      flew = flew || t.arc().flying();
    }
    bool through() const { return exitSpeed >= 0; }
    float fastest = 0;  // inside the trigger
  };
  void runUp() { place(0.0f, 0.5f, 340.0f); }
};

TEST_F(JumpTest, AFastRunCutsToTheFixedCameraAndFliesTheArcOverTheGap) {
  const Vec3 camSpot = object("Track/JumpRamp/CamSpot").transform().position();
  runUp();
  ASSERT_TRUE(cruise(50.0f, [this] { return main().IsJumping; }, 20.0f));
  EXPECT_GE(speed(), 40.0f);
  EXPECT_NEAR(front(), kRampStart, 1.0f);
  EXPECT_EQ(camera().mode(), VehicleCamera::Mode::Fixed);
  EXPECT_NEAR(glm::distance(fixedCamera().position(), camSpot), 0.0f, 1e-4f);
  EXPECT_FALSE(arc().flying());

  ASSERT_TRUE(cruise(50.0f, [this] { return arc().flying(); }, 5.0f));
  const Vec3 takeOff = object("Track/JumpArc/P0").transform().position();
  EXPECT_NEAR(takeOff.z - kHalfBus, kRampEnd, 1.0f);  // moved to the bus as it left the trigger
  EXPECT_TRUE(bus().drivenExternally());

  float highest = 0.0f;
  ASSERT_TRUE(until(
      [&] {
        highest = std::max(highest, busPosition().y);
        // The glide waits for the landing: the camera stays where the take-off put it.
        EXPECT_NEAR(glm::distance(fixedCamera().position(), camSpot), 0.0f, 1e-4f);
        return !arc().flying();
      },
      6.0f));
  EXPECT_GT(highest, 7.0f);
  EXPECT_NEAR(busPosition().z, 496.0f, 0.5f);
  EXPECT_FALSE(main().IsJumping);
  EXPECT_EQ(camera().mode(), VehicleCamera::Mode::ThirdPerson);
  EXPECT_FALSE(bus().drivenExternally());

  hold();
  seconds(3.0f);
  EXPECT_GT(busPosition().y, 0.0f);  // landed on road B
  EXPECT_EQ(logCount("reSpawnCount:"), 0);
}

TEST_F(JumpTest, AfterTheFlightTheFixedCameraGlidesToTheLandingView) {
  // Angles are moved one by one without wrapping: from 350° to 10° the yaw turns back through 180°.
  fixedCamera().setEulerAngles({0.0f, 350.0f, 0.0f});
  Transform& landing = object("Track/JumpRamp/LandingView").transform();
  landing.setEulerAngles({0.0f, 10.0f, 0.0f});
  runUp();
  ASSERT_TRUE(cruise(50.0f, [this] { return arc().flying(); }, 20.0f));
  ASSERT_TRUE(until([this] { return !arc().flying(); }, 6.0f));
  EXPECT_TRUE(ramp().canfollow);
  std::vector<float> yaws;
  const float first = glm::distance(fixedCamera().position(), landing.position());
  float lastDistance = first;
  for (int i = 0; i < 300; ++i) {
    frames(1);
    const float d = glm::distance(fixedCamera().position(), landing.position());
    EXPECT_LE(d, lastDistance + 1e-4f);
    lastDistance = d;
    yaws.push_back(fixedCamera().eulerAngles().y);
  }
  EXPECT_NEAR(ramp().t, 2.0f / 60.0f, 1e-6f);  // twice the frame's step
  EXPECT_LT(lastDistance, first * 0.001f);
  EXPECT_NEAR(yaws.back(), 10.0f, 0.05f);
  EXPECT_TRUE(std::is_sorted(yaws.rbegin(), yaws.rend()));  // always decreasing
  EXPECT_TRUE(std::any_of(yaws.begin(), yaws.end(), [](float y) { return y > 170.0f && y < 190.0f; }));
}

TEST_F(JumpTest, InAndOutBelowTheMinimumSpeedNothingHappens) {
  Run run;
  runUp();
  ASSERT_TRUE(cruise(37.0f, [&] {
    run.watch(*this);
    return run.through();
  }, 30.0f));
  EXPECT_LT(run.fastest, 40.0f);
  EXPECT_FALSE(run.cameraCut);
  EXPECT_FALSE(run.jumped);
  EXPECT_FALSE(run.flew);
  EXPECT_FALSE(ramp().canfollow);
  ASSERT_TRUE(until([] { return logCount("reSpawnCount: 0") == 1; }, 5.0f));  // into the gap
}

TEST_F(JumpTest, InSlowOutFastFliesWithoutTheCameraCut) {
  const Vec3 camera0 = fixedCamera().position();
  Run run;
  runUp();
  ASSERT_TRUE(cruise(33.0f, [&] {
    run.watch(*this);
    return front() >= kRampStart;
  }, 30.0f));
  drive(1.0f);
  ASSERT_TRUE(until([&] {
    run.watch(*this);
    return run.flew;
  }, 5.0f));
  EXPECT_LT(run.entrySpeed, 40.0f);
  EXPECT_GE(run.exitSpeed, 40.0f);
  ASSERT_TRUE(until([&] {
    run.watch(*this);
    return !arc().flying();
  }, 6.0f));
  EXPECT_FALSE(run.cameraCut);
  EXPECT_FALSE(run.jumped);
  EXPECT_FALSE(main().IsJumping);  // the flight's end still reports it
  EXPECT_EQ(camera().mode(), VehicleCamera::Mode::ThirdPerson);
  EXPECT_NEAR(busPosition().z, 496.0f, 0.5f);
  seconds(1.0f);
  EXPECT_NEAR(glm::distance(fixedCamera().position(), camera0), 0.0f, 1e-4f);  // no glide either
}

TEST_F(JumpTest, InFastOutSlowCutsTheCameraButStartsNoFlight) {
  Run run;
  runUp();
  ASSERT_TRUE(cruise(46.0f, [&] {
    run.watch(*this);
    return front() >= kRampStart;
  }, 30.0f));
  ASSERT_TRUE(until([&] {
    drive(0.0f, 1.0f);
    run.watch(*this);
    return speed() < 30.0f;
  }, 3.0f));
  ASSERT_TRUE(cruise(30.0f, [&] {
    run.watch(*this);
    return run.through();
  }, 5.0f));
  frames(1);
  EXPECT_GE(run.entrySpeed, 40.0f);
  EXPECT_LT(run.exitSpeed, 40.0f);
  EXPECT_FALSE(run.flew);
  EXPECT_TRUE(main().IsJumping);
  EXPECT_EQ(camera().mode(), VehicleCamera::Mode::Fixed);

  // Off the end into the gap: the respawn brings the camera back; the jump flag stays set.
  ASSERT_TRUE(until([] { return logCount("reSpawnCount: 0") == 1; }, 5.0f));
  seconds(0.5f);
  EXPECT_EQ(camera().mode(), VehicleCamera::Mode::ThirdPerson);
  EXPECT_TRUE(main().IsJumping);
  EXPECT_FALSE(arc().flying());
}

// ---- moving platform ------------------------------------------------------------------------

class PlatformTest : public TrackTest {
 protected:
  KeyframeAnimation& anim() { return behaviour<KeyframeAnimation>("Track/Platform"); }
  Transform& platform() { return object("Track/Platform").transform(); }
  SceneObject* busParent() { return bus().object().parent(); }
  bool onPlatform() { return busParent() == platform().object(); }
  void driveOn() {
    place(0.0f, 0.5f, 530.0f);
    ASSERT_TRUE(cruise(20.0f, [this] { return onPlatform(); }, 10.0f));
  }
};

TEST_F(PlatformTest, ThePlatformWaitsForTheBusThenCarriesIt) {
  EXPECT_FALSE(anim().enabled());
  seconds(3.0f);
  EXPECT_EQ(platform().position(), Vec3(0.0f, 0.0f, 575.0f));  // stands still until driven on
  EXPECT_EQ(busParent()->name(), "Vehicles");

  driveOn();
  EXPECT_TRUE(anim().enabled());
  const float busX = busPosition().x, platformX = platform().position().x;
  ASSERT_TRUE(cruise(12.0f, [this] { return platform().position().x > 3.0f; }, 3.0f));
  // Sideways the bus moves with the platform; its own driving is straight ahead.
  EXPECT_NEAR(busPosition().x - busX, platform().position().x - platformX, 0.1f);
  EXPECT_TRUE(onPlatform());
}

TEST_F(PlatformTest, LeavingWhileItMovesPutsTheBusBackUnderItsOldParentWhereItIs) {
  driveOn();
  Vec3 last = busPosition();
  float moved = 0.0f;
  ASSERT_TRUE(cruise(20.0f, [&] {
    const Vec3 now = busPosition();
    moved = glm::distance(now, last);
    last = now;
    return !onPlatform();
  }, 15.0f));
  EXPECT_EQ(busParent()->name(), "Vehicles");
  EXPECT_EQ(logCount("Parent Set Vehicles"), 1);
  EXPECT_LT(moved, 0.2f);  // one frame's drive: no jump when the parent changes
  EXPECT_GT(platform().position().x, 0.5f);  // left while the platform was away from its start
  EXPECT_GT(busPosition().z, 590.0f);        // on road C

  // The platform goes on moving after the bus has left.
  const float at = anim().time();
  seconds(1.0f);
  EXPECT_TRUE(anim().enabled());
  EXPECT_NEAR(anim().time() - at, 1.0f, 0.02f);
  EXPECT_NEAR(platform().position().x, anim().sample(anim().time()).position.x, 1e-4f);
}

TEST_F(PlatformTest, DrivingBackOnParentsTheBusAgainAndTheAnimationKeepsRunning) {
  driveOn();
  ASSERT_TRUE(cruise(20.0f, [this] { return !onPlatform(); }, 15.0f));
  ASSERT_TRUE(cruise(20.0f, [] { return busPosition().z > 605.0f; }, 5.0f));
  ASSERT_TRUE(stop());
  float lastTime = anim().time();
  // The brake pedal of a bus at rest backs it up, back onto the deck.
  ASSERT_TRUE(until([&] {
    drive(0.0f, 1.0f);
    EXPECT_TRUE(anim().enabled());
    EXPECT_GE(anim().time(), lastTime);
    lastTime = anim().time();
    return onPlatform();
  }, 15.0f));
  EXPECT_EQ(busParent(), platform().object());
}

}  // namespace
}  // namespace bd::test
