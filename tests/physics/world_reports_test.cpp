// SPDX-License-Identifier: Apache-2.0
// Trigger and contact reports: enter/stay/exit order, exits owed by disabled and removed bodies,
// resting contacts and the layer matrix.
#include <gtest/gtest.h>

#include "world_fixture.h"

namespace bd::phys::test {
namespace {

// The trigger and the sphere that sits in it, with no gravity so nothing moves by itself.
class TriggerOverlap : public ::testing::Test {
 protected:
  void SetUp() override {
    world.setGravity({0, 0, 0});
    trigger = addBox(world, {0, 0, 0}, {1, 1, 1}, MotionType::Static, 0, true);
    sphere = addSphere(world, {0, 0, 0}, 0.25f, MotionType::Dynamic);
  }
  World world;
  Recorder rec;
  BodyId trigger = kNoBody;
  BodyId sphere = kNoBody;
};

TEST_F(TriggerOverlap, PassingThroughGivesEnterStaysExitThenNothing) {
  world.setPose(sphere, {-3, 0, 0}, glm::quat(1, 0, 0, 0));
  world.setLinearVelocity(sphere, {5, 0, 0});
  rec.step(world, 100);  // 2 s: through the 2 m trigger and 7 m beyond
  auto phases = rec.triggerPhases(trigger, sphere);
  // The size is unsigned: with fewer than two phases the subtraction in the next line would wrap
  // round to a huge count.
  ASSERT_GE(phases.size(), 3u);
  EXPECT_EQ(phases, overlap(phases.size() - 2, true));
  // Roughly the 2.5 m of overlap at 5 m/s, in steps of 0.02 s.
  EXPECT_NEAR(double(phases.size()), 25.0, 3.0);
  // A trigger never pushes: the sphere kept its speed.
  EXPECT_FLOAT_EQ(world.linearVelocity(sphere).x, 5.0f);
  // Nothing reported as a solid contact.
  EXPECT_TRUE(rec.contactPhases(trigger, sphere).empty());
}

enum class Leave { DisableOther, RemoveOther, DisableTrigger, RemoveTrigger };

class LeavingWhileInside : public TriggerOverlap, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeavingWhileInside, OneExitOnTheNextReportAndNothingAfter) {
  // Three steps give enter, stay, stay in steps[0] to steps[2], so the report that owes the exit
  // is steps[3], and silence is checked from steps[4] to steps[7]. A removed body's id still
  // serves to look up what the recorder has kept.
  rec.step(world, 3);
  ASSERT_EQ(rec.triggerPhases(trigger, sphere), overlap(2, false));
  switch (GetParam()) {
    case Leave::DisableOther: world.setEnabled(sphere, false); break;
    case Leave::RemoveOther: world.removeBody(sphere); break;
    case Leave::DisableTrigger: world.setEnabled(trigger, false); break;
    case Leave::RemoveTrigger: world.removeBody(trigger); break;
  }
  rec.step(world, 5);
  EXPECT_EQ(rec.triggerPhases(trigger, sphere), overlap(2, true));
  ASSERT_EQ(rec.steps[3].triggers.size(), 1u);  // the exit came with the very next report
  for (std::size_t i = 4; i < rec.steps.size(); ++i) EXPECT_TRUE(rec.steps[i].triggers.empty()) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(All, LeavingWhileInside,
                         ::testing::Values(Leave::DisableOther, Leave::RemoveOther, Leave::DisableTrigger,
                                           Leave::RemoveTrigger));

TEST_F(TriggerOverlap, ReEnabledBodyEntersAgain) {
  rec.step(world, 2);
  world.setEnabled(sphere, false);
  rec.step(world, 2);
  world.setEnabled(sphere, true);
  rec.step(world, 2);
  // Six steps give only five phases: the second step spent disabled reports nothing, as the exit
  // is given once.
  EXPECT_EQ(rec.triggerPhases(trigger, sphere),
            (std::vector<Phase>{Phase::Enter, Phase::Stay, Phase::Exit, Phase::Enter, Phase::Stay}));
}

TEST_F(TriggerOverlap, DisabledAndEnabledBetweenStepsExitsThenEntersInOneReport) {
  rec.step(world, 2);
  world.setEnabled(sphere, false);
  world.setEnabled(sphere, true);
  rec.step(world, 1);
  // The sphere is inside both before and after the gap, yet a stay would be wrong: switching it
  // off ended the old overlap, so exit and enter both come, in that order.
  ASSERT_EQ(rec.steps[2].triggers.size(), 2u);
  EXPECT_EQ(rec.steps[2].triggers[0].phase, Phase::Exit);
  EXPECT_EQ(rec.steps[2].triggers[1].phase, Phase::Enter);
}

TEST_F(TriggerOverlap, DisabledBodyIsOutOfQueries) {
  // No step runs here, so queries must drop the body at once. The ray leaves triggers out, since
  // otherwise it would hit the one around the origin.
  world.setEnabled(sphere, false);
  EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 0.1f).size() == 1u);  // the trigger only
  EXPECT_FALSE(world.raycast({0, 5, 0}, {0, -1, 0}, kInfinity, kAllLayers, false).has_value());
}

TEST(TriggerReports, SeveralBodiesAreReportedInIdOrder) {
  World world;
  world.setGravity({0, 0, 0});
  // The first sphere is created before the trigger and the other two after it, so their ids lie on
  // both sides of the trigger's. They are too far apart to touch each other.
  BodyId a = addSphere(world, {0.5f, 0, 0}, 0.2f, MotionType::Dynamic);
  BodyId trigger = addBox(world, {0, 0, 0}, {2, 2, 2}, MotionType::Static, 0, true);
  BodyId b = addSphere(world, {-0.5f, 0, 0}, 0.2f, MotionType::Dynamic);
  BodyId c = addSphere(world, {0, 0.5f, 0}, 0.2f, MotionType::Kinematic);
  world.step(kStep);
  const auto& events = world.triggerEvents();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].other, a);
  EXPECT_EQ(events[1].other, b);
  EXPECT_EQ(events[2].other, c);
  for (const auto& e : events) {
    EXPECT_EQ(e.trigger, trigger);
    EXPECT_EQ(e.phase, Phase::Enter);
  }
}

TEST(TriggerReports, StaticBodiesDoNotOverlapStaticTriggers) {
  World world;
  BodyId trigger = addBox(world, {0, 0, 0}, {1, 1, 1}, MotionType::Static, 0, true);
  BodyId wall = addBox(world, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Static);
  // The counterpart to the wall: it lies in the trigger as well but does get its enter and stay,
  // because it is kinematic and not static.
  BodyId platform = addBox(world, {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Kinematic);
  Recorder rec;
  rec.step(world, 2);
  EXPECT_TRUE(rec.triggerPhases(trigger, wall).empty());
  EXPECT_EQ(rec.triggerPhases(trigger, platform), overlap(1, false));
}

TEST(ContactReports, BoxPushedAgainstWallStaysInContact) {
  World world;
  world.setGravity({0, 0, 0});
  // The box's face starts at x = 1.4, a gap of 0.1 to the wall, so its centre is stopped near x =
  // 1.0 and the 1.01 below allows 0.01 of sinking in.
  BodyId box = addBox(world, {0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
  BodyId wall = addBox(world, {2, 0, 0}, {0.5f, 2, 2}, MotionType::Static);  // face at x = 1.5
  Recorder rec;
  for (int i = 0; i < 60; ++i) {
    world.addForce(box, {20, 0, 0});
    rec.step(world);
  }
  auto phases = rec.contactPhases(box, wall);
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases, overlap(phases.size() - 1, false));
  EXPECT_GE(phases.size(), 50u);  // touched within the first few steps and held there
  const ContactEvent& last = rec.steps.back().contacts.at(0);
  // a is the box, b the wall: the point is on the wall's face, the normal points from wall to box.
  EXPECT_NEAR(last.point.x, 1.5f, 0.01f);
  EXPECT_NEAR(last.normal.x, -1.0f, 1e-3f);
  EXPECT_LE(last.separation, 0.005f);
  EXPECT_LT(world.position(box).x, 1.01f);  // held by the wall
}

TEST(ContactReports, RemovedBodyGivesOneExitWithItsLastContact) {
  World world;
  addFloor(world, 0);
  BodyId box = addBox(world, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
  Recorder rec;
  rec.step(world, 5);
  world.removeBody(box);
  rec.step(world, 3);
  // The floor is the first body created and has id 1. Five steps gave an enter and four stays, and
  // the exit follows in steps[5], the first step after the removal.
  auto phases = rec.contactPhases(1, box);
  EXPECT_EQ(phases, overlap(4, true));
  // The box no longer exists at this point, so the exit has to carry the point and normal kept
  // from the last contact.
  const ContactEvent& exit = rec.steps[5].contacts.at(0);
  EXPECT_NEAR(exit.normal.y, -1.0f, 1e-3f);  // from the box (b) down towards the floor (a)
  EXPECT_NEAR(exit.point.y, 0.0f, 0.01f);
}

struct LayerCase {
  bool collide;
  const char* name;
};

class LayerMatrix : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrix, FiltersContactsAndTriggers) {
  World world;
  world.setLayersCollide(3, 5, GetParam().collide);
  world.setLayersCollide(3, 7, GetParam().collide);
  BodyId floor = addFloor(world, 0, 5);
  BodyId trigger = addBox(world, {0, 2, 0}, {1, 0.5f, 1}, MotionType::Static, 7, true);
  BodyId box = addBox(world, {0, 4, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 3);
  Recorder rec;
  // The box has to fall past the trigger, which spans y = 1.5 to 2.5, to the floor at y = 0. At
  // rest there its top is at y = 1, clear of the trigger, so the last phase is an exit. With the
  // layers ignored nothing stops it, and it ends far below the floor.
  rec.step(world, 100);
  if (GetParam().collide) {
    EXPECT_NEAR(world.position(box).y, 0.5f, 0.05f);
    EXPECT_FALSE(rec.contactPhases(floor, box).empty());
    EXPECT_EQ(rec.triggerPhases(trigger, box).back(), Phase::Exit);
  } else {
    EXPECT_LT(world.position(box).y, -5.0f);
    EXPECT_TRUE(rec.contactPhases(floor, box).empty());
    EXPECT_TRUE(rec.triggerPhases(trigger, box).empty());
  }
  // Other layers still meet.
  EXPECT_TRUE(world.layersCollide(3, 4));
  // Set as (3, 5) and read as (5, 3): the matrix is symmetric.
  EXPECT_EQ(world.layersCollide(5, 3), GetParam().collide);
}

INSTANTIATE_TEST_SUITE_P(All, LayerMatrix,
                         ::testing::Values(LayerCase{true, "Collide"}, LayerCase{false, "Ignore"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerMatrixChange, TakesEffectForPairsAlreadyTouching) {
  World world;
  BodyId floor = addFloor(world, 0, 5);
  BodyId box = addBox(world, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 3);
  Recorder rec;
  rec.step(world, 10);
  world.setLayersCollide(5, 3, false);
  rec.step(world, 50);
  EXPECT_LT(world.position(box).y, -1.0f);
  // Ten steps touching are an enter and nine stays; the switch adds one exit. This has to be
  // compared before the box is put back, because the recorder goes on collecting and the new
  // contact would add another enter.
  EXPECT_EQ(rec.contactPhases(floor, box), overlap(9, true));
  world.setLayersCollide(5, 3, true);
  world.setPose(box, {0, 0.5f, 0}, glm::quat(1, 0, 0, 0));
  // The box has been falling for 50 steps; without this it would start from its old place with all
  // the speed it gained.
  world.setLinearVelocity(box, {0, 0, 0});
  rec.step(world, 10);
  EXPECT_NEAR(world.position(box).y, 0.5f, 0.02f);
}

TEST(LayerChange, MovingABodyToAnIgnoredLayerDropsItsContacts) {
  World world;
  world.setLayersCollide(0, 9, false);
  addFloor(world, 0, 0);
  BodyId box = addBox(world, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 0);
  // One step makes the contact first, so setLayer has to undo a pair that already exists, with no
  // change to the matrix.
  world.step(kStep);
  world.setLayer(box, 9);
  for (int i = 0; i < 50; ++i) world.step(kStep);
  EXPECT_LT(world.position(box).y, -1.0f);
  EXPECT_EQ(world.layer(box), 9);
}

}  // namespace
}  // namespace bd::phys::test
