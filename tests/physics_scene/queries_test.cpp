// SPDX-License-Identifier: Apache-2.0
#include "physics_fixture.h"

#include <cmath>

namespace bd {
namespace {

class QueryTest : public test::PhysicsTest {};

TEST_F(QueryTest, RaycastsFollowTheLayerMask) {
  // A road on layer 12 at y = 0 above a ground on layer 0 at y = -10.
  load(R"({"objects": [
    {"name": "Road", "layer": 12, "behaviours": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10], "center": [0, -0.5, 0]}}]},
    {"name": "Ground", "position": [0, -10, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100], "center": [0, -0.5, 0]}}]},
    {"name": "Sensor", "position": [0, 5, 0], "behaviours": [{"type": "SphereCollider", "fields": {"isTrigger": true}}]}
  ]})");
  PhysicsSystem& ps = PhysicsSystem::get();
  auto all = ps.raycast({0, 20, 0}, {0, -1, 0});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->collider->object().name(), "Road");  // triggers are skipped by default
  // The road box is 1 m thick and centred 0.5 m below its object, so its top face is at y = 0, 20
  // m under the start of the ray.
  EXPECT_NEAR(all->distance, 20.0f, 1e-3f);
  // Clearing bit 12 takes out the road's layer alone; the ray passes through it and goes on to the
  // ground at y = -10.
  auto onlyGround = ps.raycast({0, 20, 0}, {0, -1, 0}, INFINITY, LayerMask{~(1u << 12)});
  ASSERT_TRUE(onlyGround);
  EXPECT_EQ(onlyGround->collider->object().name(), "Ground");
  EXPECT_NEAR(onlyGround->point.y, -10.0f, 1e-3f);
  // From y = 20 a 5 m ray ends at y = 15, above everything in the scene.
  EXPECT_FALSE(ps.raycast({0, 20, 0}, {0, -1, 0}, 5.0f));  // too short
  // With triggers let in, the sensor at y = 5 is nearer than the road and wins.
  auto sensor = ps.raycast({0, 20, 0}, {0, -1, 0}, INFINITY, LayerMask::everything(), true);
  ASSERT_TRUE(sensor);
  EXPECT_EQ(sensor->collider->object().name(), "Sensor");
}

TEST_F(QueryTest, SphereOverlapAndExplosionSetBoardsLoose) {
  load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [60, 1, 60]}}]},
    {"name": "Near", "tag": "Board", "position": [2, 1, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [1, 2, 0.2]}}]},
    {"name": "Far", "tag": "Board", "position": [20, 1, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [1, 2, 0.2]}}]}
  ]})");
  PhysicsSystem& ps = PhysicsSystem::get();
  auto hits = ps.overlapSphere({0, 1, 0}, 5.0f);
  // The floor lies within the sphere too, so the test looks for names and does not compare the
  // whole list.
  std::vector<std::string> names;
  for (Collider* c : hits) names.push_back(c->object().name());
  EXPECT_NE(std::find(names.begin(), names.end(), "Near"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "Far"), names.end());

  SceneObject* near = findObject("Near");
  // Until now the board was a collider without a body; the Rigidbody is what lets the blast move
  // it.
  auto* rb = near->addBehaviour<Rigidbody>();
  rb->setMass(5);
  rb->setDrag(0.05f);
  // The last argument lowers the centre from y = 1 to y = -2. Seen from there the board at (2, 1,
  // 0) lies both outwards and upwards, which gives the two velocity checks below.
  rb->AddExplosionForce(2000.0f, {0, 1, 0}, 5.0f, 3.0f);  // built at once, pushed on the next step
  frames(2);
  const Vec3 v = rb->velocity();
  EXPECT_GT(v.x, 0.5f);  // away from the centre
  EXPECT_GT(v.y, 0.0f);  // and up: the centre was taken 3 m lower
  frames(60);
  EXPECT_GT(near->transform().position().x, 2.2f);  // the board moves with its body
  // Far never got a Rigidbody, so its position must match exactly.
  EXPECT_EQ(findObject("Far")->transform().position(), Vec3(20, 1, 0));
}

TEST_F(QueryTest, KinematicBodiesStayAndDragScalesVelocityEachStep) {
  load(R"({"objects": [
    {"name": "Held", "position": [0, 10, 0], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "Slider", "position": [100, 10, 0], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"drag": 0.5}}]}
  ]})");
  auto* slider = at<Rigidbody>("Slider");
  // Without gravity, drag is the only thing that changes the slider's velocity.
  PhysicsSystem::get().world().setGravity({0, 0, 0});
  frames(1);
  slider->setVelocity({10, 0, 0});
  const int steps = 25;
  // Steps the physics directly to get exactly 25 steps; frames and physics steps do not run at the
  // same rate.
  for (int i = 0; i < steps; ++i) Runtime::get().physics()->step(0.02f);
  // Each step divides the velocity by 1 + 0.5 * 0.02 = 1.01, so 10 m/s falls to 10 / 1.01^25,
  // about 7.8 m/s.
  EXPECT_NEAR(slider->velocity().x, 10.0 * std::pow(1.0 / (1.0 + 0.5 * 0.02), steps), 1e-3);
  // Gravity has to be back before Held is checked, or it would stay in place whether kinematic or
  // not.
  PhysicsSystem::get().world().setGravity({0, -9.81f, 0});
  frames(60);
  EXPECT_EQ(findObject("Held")->transform().position(), Vec3(0, 10, 0));
  at<Rigidbody>("Held")->setKinematic(false);
  frames(30);
  // Half a second of free fall is about 0.5 * 9.81 * 0.25 = 1.2 m, which takes it from 10 to below
  // 9.
  EXPECT_LT(findObject("Held")->transform().position().y, 9.0f);
}

TEST_F(QueryTest, AMovingKinematicPlatformCarriesWhatStandsOnIt) {
  load(R"({"objects": [
    {"name": "Platform", "behaviours": [{"type": "BoxCollider", "fields": {"size": [6, 0.5, 6]}},
                                        {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "Crate", "position": [0, 0.76, 0], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 20}}]}
  ]})");
  SceneObject* platform = findObject("Platform");
  SceneObject* crate = findObject("Crate");
  frames(30);  // settle
  for (int i = 0; i < 120; ++i) {
    platform->transform().setPosition(platform->transform().position() + Vec3(0.02f, 0, 0));  // 1.2 m/s
    frames(1);
  }
  EXPECT_NEAR(platform->transform().position().x, 2.4f, 1e-3f);
  // The platform travels 120 * 0.02 = 2.4 m; the lower bound leaves the crate 0.6 m of slip while
  // friction brings it up to speed.
  EXPECT_GT(crate->transform().position().x, 1.8f);  // rode along by friction
  // The platform's top is at y = 0.25 and nothing lies under it, so a crate that slid off would be
  // far lower by now.
  EXPECT_GT(crate->transform().position().y, 0.5f);  // still on top
}

}  // namespace
}  // namespace bd
