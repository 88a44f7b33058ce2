// SPDX-License-Identifier: Apache-2.0
// Motion rules of bodies: drag, kinematic switching and carrying, teleports, gravity, mass and
// centre of mass, ids and determinism.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace bd::phys::test {
namespace {

struct DragCase {
  const char* name;
  float drag;
  int steps;
};

class DragRule : public ::testing::TestWithParam<DragCase> {};

// Drag divides the velocity by (1 + drag * step) each step, for linear and angular motion alike.
// Unlike multiplying by (1 - drag * step), this can never reverse the motion, however large the
// drag.
TEST_P(DragRule, VelocityScalesByOneOverOnePlusDragTimesStepEachStep) {
  World world;
  // Without gravity, drag is all that changes the velocity.
  world.setGravity({0, 0, 0});
  BodyId box = addBox(world, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
  world.setLinearDrag(box, GetParam().drag);
  world.setAngularDrag(box, GetParam().drag);
  world.setLinearVelocity(box, {10, 0, -4});
  world.setAngularVelocity(box, {0, 3, 0});
  for (int i = 0; i < GetParam().steps; ++i) world.step(kStep);
  // For Heavy one step gives 1 / 1.2 = 0.833, and twenty give 0.026, so 10 m/s falls to 0.26. The
  // sum is done in double to keep its own rounding well under the tolerance.
  double factor = std::pow(1.0 / (1.0 + double(GetParam().drag) * kStep), GetParam().steps);
  glm::vec3 v = world.linearVelocity(box);
  EXPECT_NEAR(v.x, 10.0 * factor, 1e-4 * 10.0);
  EXPECT_NEAR(v.z, -4.0 * factor, 1e-4 * 4.0);
  EXPECT_NEAR(world.angularVelocity(box).y, 3.0 * factor, 1e-4 * 3.0);
}

INSTANTIATE_TEST_SUITE_P(All, DragRule,
                         ::testing::Values(DragCase{"None", 0.0f, 50}, DragCase{"Normal", 0.05f, 100},
                                           DragCase{"BrakeZone", 0.5f, 50}, DragCase{"Coasting", 1.0f, 50},
                                           DragCase{"Heavy", 10.0f, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Kinematic, SwitchingStopsAndRestartsTheFall) {
  World world;
  // The mass of 3 differs from the default of 1, so the check after switching back shows that the
  // mass was kept.
  BodyId box = addBox(world, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 0, false, 3.0f);
  for (int i = 0; i < 20; ++i) world.step(kStep);
  float y = world.position(box).y;
  EXPECT_LT(y, 10.0f);
  world.setKinematic(box, true);
  EXPECT_TRUE(world.isKinematic(box));
  EXPECT_EQ(world.linearVelocity(box), glm::vec3(0.0f));
  for (int i = 0; i < 20; ++i) world.step(kStep);
  // Exact equality: a kinematic body that nobody moves must not drift at all.
  EXPECT_EQ(world.position(box).y, y);
  world.setKinematic(box, false);
  EXPECT_EQ(world.motionType(box), MotionType::Dynamic);
  EXPECT_EQ(world.mass(box), 3.0f);
  for (int i = 0; i < 20; ++i) world.step(kStep);
  // Falling afresh for 0.4 s covers about 0.8 m under ordinary gravity, so half a metre shows that
  // it really moves again.
  EXPECT_LT(world.position(box).y, y - 0.5f);
}

TEST(Kinematic, SwitchingAStaticBodyDoesNothing) {
  World world;
  BodyId wall = addBox(world, {0, 0, 0}, {1, 1, 1}, MotionType::Static);
  world.setKinematic(wall, true);
  EXPECT_EQ(world.motionType(wall), MotionType::Static);
}

TEST(Kinematic, MoveGivesTheVelocityOfTheMotion) {
  World world;
  BodyId platform = addBox(world, {0, 0, 0}, {2, 0.25f, 2}, MotionType::Kinematic);
  world.moveKinematic(platform, {0.1f, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_EQ(world.position(platform).x, 0.0f);  // until the step
  world.step(kStep);
  EXPECT_NEAR(world.position(platform).x, 0.1f, 1e-6f);
  // The velocity is the distance over the step: 0.1 m / 0.02 s = 5 m/s.
  EXPECT_NEAR(world.linearVelocity(platform).x, 5.0f, 1e-3f);
  world.step(kStep);  // not moved again: at rest
  EXPECT_NEAR(glm::length(world.linearVelocity(platform)), 0.0f, 1e-6f);
}

// A box resting on a platform that speeds up gently to 2 m/s and runs for a while.
class Carry : public ::testing::Test {
 protected:
  void SetUp() override {
    addFloor(world, -5.0f);
    // The centre is at 0.75 so that the box rests on a platform 0.25 m thick either side of y = 0.
    // Each test must add that platform before the first step, or the box falls to the floor at -5.
    box = addBox(world, {0, 0.75f, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
  }
  // Runs 4 s: 1 s speeding up at 2 m/s^2 (1 m), then 3 s at 2 m/s (6 m). Returns the distance.
  float run(BodyId platform, bool teleport) {
    float x = 0.0f, v = 0.0f;
    for (int i = 0; i < 200; ++i) {
      // The speed grows by 0.04 a step and reaches 2 after 50 steps. Adding it after each increase
      // makes the first second 1.02 m, so the total is 7.02, within the tests' tolerance of 7.
      v = std::min(2.0f, v + 2.0f * kStep);
      x += v * kStep;
      // setPose only places the body, while moveKinematic also gives it the velocity of the
      // motion. Friction needs that velocity to drag the box along.
      if (teleport) world.setPose(platform, {x, 0, 0}, glm::quat(1, 0, 0, 0));
      else world.moveKinematic(platform, {x, 0, 0}, glm::quat(1, 0, 0, 0));
      world.step(kStep);
    }
    return x;
  }
  World world;
  BodyId box = kNoBody;
};

TEST_F(Carry, MovingKinematicPlatformCarriesTheBoxByFriction) {
  BodyId platform = addBox(world, {0, 0, 0}, {3, 0.25f, 3}, MotionType::Kinematic);
  float travelled = run(platform, false);
  EXPECT_NEAR(travelled, 7.0f, 0.05f);
  // Carrying works only while friction can supply the 2 m/s^2 of the speed-up, a coefficient of
  // about 0.2. A sharper start would leave the box behind.
  EXPECT_NEAR(world.position(box).x, travelled, 0.05f);
  EXPECT_NEAR(world.position(box).y, 0.75f, 0.02f);
  EXPECT_NEAR(world.linearVelocity(box).x, 2.0f, 0.05f);
}

TEST_F(Carry, TeleportedStaticPlatformCarriesNothing) {
  BodyId platform = addBox(world, {0, 0, 0}, {3, 0.25f, 3}, MotionType::Static);
  float travelled = run(platform, true);
  EXPECT_NEAR(world.position(platform).x, travelled, 1e-4f);
  // The platform slid out from under the box, which tipped off its trailing edge to the floor below.
  EXPECT_GT(world.position(box).x, -1.5f);
  EXPECT_LT(world.position(box).x, 0.5f);
  // At rest on the lower floor the box's centre would be near -4.5, so below -3 it has clearly
  // left the platform.
  EXPECT_LT(world.position(box).y, -3.0f);
}

TEST(Teleport, KeepsADynamicBodysVelocity) {
  World world;
  world.setGravity({0, 0, 0});
  BodyId ball = addSphere(world, {0, 0, 0}, 0.5f, MotionType::Dynamic);
  world.setLinearVelocity(ball, {1, 2, 3});
  world.setPose(ball, {10, 0, 0}, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
  EXPECT_EQ(world.position(ball), glm::vec3(10, 0, 0));
  EXPECT_NEAR(glm::angle(world.rotation(ball)), 1.0f, 1e-5f);
  // Exact equality, because a teleport must not touch the velocity, nor derive one from the 10 m
  // jump.
  EXPECT_EQ(world.linearVelocity(ball), glm::vec3(1, 2, 3));
}

TEST(Gravity, WorldSettingAndPerBodySwitch) {
  World world;
  world.setGravity({0, -2, 0});
  BodyId falls = addSphere(world, {0, 0, 0}, 0.5f, MotionType::Dynamic);
  BodyId floats = addSphere(world, {5, 0, 0}, 0.5f, MotionType::Dynamic);
  world.setUseGravity(floats, false);
  for (int i = 0; i < 50; ++i) world.step(kStep);
  // Fifty steps are one second, so the speed equals the gravity.
  EXPECT_NEAR(world.linearVelocity(falls).y, -2.0f, 1e-4f);
  EXPECT_EQ(world.linearVelocity(floats), glm::vec3(0.0f));
  // Changing the world's gravity must reach bodies that already exist, both the one that was
  // falling and the one just switched back on.
  world.setGravity({0, 0, 4});
  world.setUseGravity(floats, true);
  for (int i = 0; i < 50; ++i) world.step(kStep);
  EXPECT_NEAR(world.linearVelocity(floats).z, 4.0f, 1e-4f);
  EXPECT_NEAR(world.linearVelocity(falls).z, 4.0f, 1e-4f);
}

TEST(MassProperties, CentreOfMassIsKeptApartFromThePose) {
  World world;
  world.setGravity({0, 0, 0});
  BodyDesc d;
  d.shapes.push_back(Shape::box({1, 1, 2}));
  d.motion = MotionType::Dynamic;
  d.mass = 10;
  d.position = {1, 2, 3};
  d.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // This offset is in the body's own axes. The 90 degree turn about Y carries local +Z to world
  // +X, so it becomes (1, -0.5, 0) and the centre of mass lands at (2, 1.5, 3).
  d.centreOfMass = {0, -0.5f, 1};
  BodyId id = world.createBody(d);
  EXPECT_NEAR(glm::length(world.position(id) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(world.worldCentreOfMass(id) - glm::vec3(2, 1.5f, 3)), 0.0f, 1e-5f);
  // The colliders stay where they were: the box's top is still 1 m above the origin.
  auto hit = world.raycast({1, 10, 3}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f);
  // Moving the centre of mass back must shift neither the pose nor the colliders; only the point
  // the body turns about changes.
  world.setCentreOfMass(id, {0, 0, 0});
  EXPECT_NEAR(glm::length(world.position(id) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(world.worldCentreOfMass(id) - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
  // A push through the centre of mass does not turn the body.
  world.addImpulse(id, {0, 0, 10});
  // An impulse of 10 on a mass of 10 gives 1 m/s.
  EXPECT_NEAR(world.linearVelocity(id).z, 1.0f, 1e-5f);
  EXPECT_EQ(world.angularVelocity(id), glm::vec3(0.0f));
}

TEST(Bodies, MeshesAreNeverDynamic) {
  World world;
  BodyDesc d;
  d.shapes.push_back(Shape::mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}));
  d.motion = MotionType::Dynamic;
  // Creation is refused outright instead of falling back to another motion type.
  EXPECT_EQ(world.createBody(d), kNoBody);
  d.motion = MotionType::Kinematic;
  BodyId id = world.createBody(d);
  ASSERT_NE(id, kNoBody);
  // A refused change returns false and leaves the body as it was.
  EXPECT_FALSE(world.setMotionType(id, MotionType::Dynamic));
  EXPECT_EQ(world.motionType(id), MotionType::Kinematic);
  EXPECT_TRUE(world.setMotionType(id, MotionType::Static));
}

TEST(Bodies, BrokenMeshColliderIsSkipped) {
  World world;
  BodyDesc d;
  // Index 5 points past the two vertices. Only this collider is dropped; the body is still made
  // from the box.
  d.shapes.push_back(Shape::mesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 5}));
  d.shapes.push_back(Shape::box({1, 1, 1}));
  BodyId id = world.createBody(d);
  ASSERT_NE(id, kNoBody);
  auto hit = world.raycast({0, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  // The ray starts at y = 5 and meets the box's top at 1.
  EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
}

TEST(Bodies, ARemovedIdNeverNamesAnotherBody) {
  World world;
  BodyId a = addSphere(world, {0, 0, 0}, 1, MotionType::Static);
  BodyId b = addSphere(world, {0, 0, 0}, 1, MotionType::Static);
  world.removeBody(a);
  BodyId c = addSphere(world, {0, 0, 0}, 1, MotionType::Static);
  // The slot of the removed body is not handed out yet, and the new id is greater than those
  // before it.
  EXPECT_GT(c, b);
  EXPECT_FALSE(world.exists(a));
  EXPECT_EQ(world.bodies(), (std::vector<BodyId>{b, c}));
  world.removeBody(a);  // twice: nothing
  EXPECT_EQ(world.bodyCount(), 2u);

  // Once its slot is free again, a new body takes it under another id.
  world.step(kStep);
  // Two steps pass before the slot frees: the first reports the removed body's exits and the
  // second ends the time in which that report can be read.
  world.step(kStep);
  BodyId d = addSphere(world, {0, 0, 0}, 2, MotionType::Static);
  // An id holds more than its slot, so the same slot comes back under a different id and the old
  // one still names nothing.
  EXPECT_EQ(slotOf(d), slotOf(a));
  EXPECT_NE(d, a);
  EXPECT_FALSE(world.exists(a));
  world.setPosition(a, {5, 5, 5});  // a stale id reaches nothing
  EXPECT_EQ(world.position(d), glm::vec3(0, 0, 0));
  EXPECT_EQ(world.bodies(), (std::vector<BodyId>{b, c, d}));
}

// Follows one slot through its release: removed, exit reported in the next step, report readable
// until the step after, and only then free. Reusing it sooner would let an Exit name the wrong
// body.
TEST(Bodies, ASlotIsFreeOnlyOnceTheExitsOfItsBodyWereReported) {
  World world;
  world.setGravity({0, 0, 0});
  // The ball starts inside the gate, so the first step reports Enter.
  BodyId gate = addBox(world, {0, 0, 0}, {2, 2, 2}, MotionType::Static, 0, /*trigger=*/true);
  BodyId ball = addSphere(world, {0, 0, 0}, 0.5f, MotionType::Dynamic);
  Recorder rec;
  rec.step(world);
  world.removeBody(ball);
  // Made before the report of the exit: it must not take the ball's slot.
  BodyId early = addSphere(world, {10, 0, 0}, 0.5f, MotionType::Dynamic);
  EXPECT_NE(slotOf(early), slotOf(ball));
  rec.step(world);
  EXPECT_EQ(rec.triggerPhases(gate, ball), (std::vector<Phase>{Phase::Enter, Phase::Exit}));
  BodyId stillEarly = addSphere(world, {10, 5, 0}, 0.5f, MotionType::Dynamic);  // the report is being read
  EXPECT_NE(slotOf(stillEarly), slotOf(ball));
  // This step replaces the report that held the exit, and so frees the ball's slot.
  rec.step(world);
  BodyId late = addSphere(world, {0, 0, 0}, 0.5f, MotionType::Dynamic);
  EXPECT_EQ(slotOf(late), slotOf(ball));
  rec.step(world);
  // The newcomer is reported under its own id, never as the old ball.
  EXPECT_EQ(rec.triggerPhases(gate, late), (std::vector<Phase>{Phase::Enter}));
  EXPECT_EQ(rec.triggerPhases(gate, ball), (std::vector<Phase>{Phase::Enter, Phase::Exit}));
}

TEST(Bodies, StorageStaysAtTheMostBodiesAliveAtOnce) {
  World world;
  std::vector<BodyId> ids;
  // Makes 10,000 bodies in all. Each round's twenty are created while the last round's twenty
  // still hold their slots, so the count peaks at 40; without reuse it would grow with every
  // round.
  for (int round = 0; round < 500; ++round) {
    for (int i = 0; i < 20; ++i) ids.push_back(addBox(world, {float(i) * 3, 0, 0}, {1, 1, 1}, MotionType::Static));
    world.step(kStep);
    for (BodyId id : ids) world.removeBody(id);
    ids.clear();
    world.step(kStep);
  }
  // Twenty alive at most, twenty more waiting for their exits to be read.
  EXPECT_LE(world.slotCount(), 40u);
  EXPECT_EQ(world.bodyCount(), 0u);
}

TEST(Bodies, ReplacingShapesKeepsPoseAndMotion) {
  World world;
  world.setGravity({0, 0, 0});
  BodyId id = addBox(world, {0, 3, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
  world.setLinearVelocity(id, {1, 0, 0});
  // Swaps a box for a sphere of another size, which must change the colliders and nothing else.
  ASSERT_TRUE(world.setShapes(id, {Shape::sphere(2.0f)}));
  EXPECT_EQ(world.position(id), glm::vec3(0, 3, 0));
  EXPECT_EQ(world.linearVelocity(id), glm::vec3(1, 0, 0));
  auto hit = world.raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  // The sphere's top is at 3 + 2 = 5, and the ray starts at 10. The old box would have been hit at
  // 6.5.
  EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
}

// A pile of boxes knocked about: every float of the outcome is the same on a second run.
std::vector<float> pileRun() {
  World world;
  addFloor(world, 0);
  std::vector<BodyId> boxes;
  // Three columns of four boxes, 10 cm apart sideways and 1 cm apart in height, so they drop and
  // settle before the ball arrives.
  for (int i = 0; i < 12; ++i)
    boxes.push_back(addBox(world, {float(i % 3) * 0.6f, 0.5f + float(i / 3) * 1.01f, 0}, {0.25f, 0.5f, 0.25f},
                           MotionType::Dynamic));
  BodyId ball = addSphere(world, {-6, 1, 0}, 0.5f, MotionType::Dynamic);
  // The slight sideways speed makes the hit off centre, so the boxes also spin.
  world.setLinearVelocity(ball, {12, 0, 0.3f});
  for (int i = 0; i < 300; ++i) {
    // Two seconds in, the blast pushes the second box up in the middle column.
    if (i == 100) world.addExplosionForce(boxes[4], 4000, {0, 0, 0}, 10, 1);
    world.step(kStep);
  }
  // Position and rotation of every body, seven floats each, in the order bodies() gives them. That
  // order has to match between runs too.
  std::vector<float> out;
  for (BodyId id : world.bodies()) {
    glm::vec3 p = world.position(id);
    glm::quat q = world.rotation(id);
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  return out;
}

TEST(Determinism, SameCallsGiveBitIdenticalResults) {
  std::vector<float> first = pileRun();
  std::vector<float> second = pileRun();
  ASSERT_EQ(first.size(), second.size());
  // Compares bits, not values within a tolerance, so the smallest difference in any step's
  // arithmetic or order shows up.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace bd::phys::test
