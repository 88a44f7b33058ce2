// SPDX-License-Identifier: Apache-2.0
// A road in a scene: it builds itself only when its level is first shown, in its own object's place
// and heading, and lays out what its pieces name (checkpoints, a jump's flight and views, a lift's
// climb, the autopilot's route), with colliders where the road and the ground are solid.
#include "../physics_scene/physics_fixture.h"

#include "platform/animation/keyframe_animation.h"
#include "platform/road/road.h"
#include "platform/vehicle/autopilot/autopilot.h"

namespace bd {
namespace {

// A level turned to face +x and moved 100 m along it: a straight, a jump, a straight narrowing to
// 10 m, a lift, a straight and a checkpoint after the lift.
const char* kLevel = R"({"objects": [
  {"name": "Level", "active": false, "children": [
    {"name": "Road", "position": [100, 0, 0], "rotation": [0, 90, 0], "behaviours": [{"type": "Road", "fields": {
      "ground": "Level/Props",
      "pieces": [
        {"kind": "straight", "length": 60},
        {"kind": "ramp", "length": 14, "height": 3, "gap": 40, "object": "Level/Jump"},
        {"kind": "straight", "length": 80, "width": 10},
        {"kind": "lift", "length": 18, "climb": 8, "object": "Level/Lift"},
        {"kind": "checkpoint", "ahead": 8, "object": "Level/Checkpoint"},
        {"kind": "straight", "length": 60}
      ],
      "scenery": [{"kind": "trees", "group": "Level/Props", "spacing": 20}]}}]},
    {"name": "Checkpoint"},
    {"name": "Jump", "children": [
      {"name": "Arc", "behaviours": [{"type": "ParabolicPathFollower"}],
       "children": [{"name": "P2"}, {"name": "P0"}, {"name": "P3"}, {"name": "P1"}]},
      {"name": "Jump Camera"}, {"name": "Landing View"}]},
    {"name": "Lift", "children": [{"name": "Platform", "behaviours": [{"type": "KeyframeAnimation"}]}]},
    {"name": "Props"}
  ]}
]})";

class RoadScene : public test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    registerRenderModel();
    registerAnimationTypes();
    registerAutopilot();
    registerRoadTypes();
    load(kLevel);
    road = at<Road>("Level/Road");
    ASSERT_NE(road, nullptr);
  }
  void show() {
    findObject("Level")->setActive(true);
    frames(1);
  }
  Vec3 world(const Vec3& roadSpace) { return findObject("Level/Road")->transform().transformPoint(roadSpace); }
  Vec3 pos(const std::string& path) { return findObject(path)->transform().position(); }
  Road* road = nullptr;
};

TEST_F(RoadScene, NothingIsBuiltUntilItsLevelIsShown) {
  frames(2);
  EXPECT_FALSE(road->built());
  EXPECT_EQ(findObject("Level/Road/Stretch 0"), nullptr);
  show();
  EXPECT_TRUE(road->built());
  for (const char* part : {"Level/Road/Stretch 0", "Level/Road/Stretch 1", "Level/Road/Stretch 2",
                           "Level/Road/Barriers 0", "Level/Road/Route", "Level/Props/Ground"})
    EXPECT_NE(findObject(part), nullptr) << part;
  EXPECT_EQ(findObject("Level/Road/Stretch 0")->layer(), 12);
  EXPECT_EQ(findObject("Level/Road/Stretch 3"), nullptr);
}

TEST_F(RoadScene, TheRoadAndTheGroundAreSolidButTheCanyonIsNot) {
  show();
  PhysicsSystem& ps = PhysicsSystem::get();
  ps.sync();
  auto hitUnder = [&](const Vec3& roadSpace) -> std::string {
    const auto hit = ps.raycast(world(roadSpace) + Vec3(0, 30, 0), {0, -1, 0}, 100.0f);
    return hit ? hit->collider->object().name() : "nothing";
  };
  EXPECT_EQ(hitUnder({0, 0, 30}), "Stretch 0");
  EXPECT_EQ(hitUnder({0, 0, 70}), "Stretch 0") << "the ramp";
  EXPECT_EQ(hitUnder({0, 0, 94}), "nothing") << "the jump's gap";
  EXPECT_EQ(hitUnder({-60, 0, 94}), "Ground") << "the ground beyond the canyon";
  EXPECT_EQ(hitUnder({0, 0, 150}), "Stretch 1");
  EXPECT_EQ(hitUnder({0, 0, 220}), "Stretch 2") << "the road after the lift";
  const auto top = ps.raycast(world({0, 0, 220}) + Vec3(0, 30, 0), {0, -1, 0}, 100.0f);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->point.y, 8.0f, 0.01f);
}

TEST_F(RoadScene, MarkersAreLaidInTheRoadsOwnPlace) {
  show();
  // The checkpoint 8 m after the lift's top, half a metre up for the respawn.
  const Vec3 cp = pos("Level/Checkpoint");
  EXPECT_NEAR(glm::distance(cp, world({0, 8.5f, 60 + 14 + 40 + 80 + 18 + 8})), 0, 0.01f);
  EXPECT_NEAR(findObject("Level/Checkpoint")->transform().eulerAngles().y, 90, 0.01f);
  // Made for a 12 m road, it is stretched across this one's 10 m.
  EXPECT_NEAR(findObject("Level/Checkpoint")->transform().localScale().x, 10.0f / 12.0f, 1e-4f);
  // The lift stands at the middle of its platform's stretch and climbs 8 m after its wait.
  EXPECT_NEAR(glm::distance(pos("Level/Lift"), world({0, 0, 194 + 9})), 0, 0.01f);
  auto* anim = at<KeyframeAnimation>("Level/Lift/Platform");
  ASSERT_EQ(anim->keys.size(), 3u);
  EXPECT_EQ(anim->wrap, AnimationWrap::Once);
  EXPECT_NEAR(anim->keys[1].time, road->routeOptions().liftWait, 1e-4f);
  EXPECT_NEAR(anim->keys[2].time, liftTravelSeconds(8, road->routeOptions()), 1e-4f);
  EXPECT_NEAR(anim->keys[2].position.y - anim->keys[0].position.y, 8, 1e-4f);
}

TEST_F(RoadScene, AJumpGetsItsFlightAndViews) {
  show();
  // The points in name order: lip, apex, touch-down, a little way on.
  const Vec3 p0 = pos("Level/Jump/Arc/P0"), p1 = pos("Level/Jump/Arc/P1"), p2 = pos("Level/Jump/Arc/P2"),
             p3 = pos("Level/Jump/Arc/P3");
  const Vec3 along = world({0, 0, 1}) - world({0, 0, 0});
  EXPECT_NEAR(glm::dot(p0 - world({0, 0, 74}), along), 0, 0.01f) << "from the lip";
  EXPECT_LT(glm::dot(p0, along), glm::dot(p1, along));
  EXPECT_LT(glm::dot(p1, along), glm::dot(p2, along));
  EXPECT_LT(glm::dot(p2, along), glm::dot(p3, along));
  EXPECT_GT(p1.y, p0.y + 2) << "over an apex";
  EXPECT_NEAR(p2.y, 0.6f, 0.01f) << "down onto the landing";
  EXPECT_NEAR(glm::distance(pos("Level/Jump"), world({0, 3, 74})), 0, 0.01f);
  // Both views look at the flight.
  const Transform& cam = findObject("Level/Jump/Jump Camera")->transform();
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(p1 - cam.position())), 0.99f);
  const Transform& view = findObject("Level/Jump/Landing View")->transform();
  EXPECT_GT(glm::dot(view.forward(), glm::normalize(p2 - view.position())), 0.99f);
}

TEST_F(RoadScene, TheRouteRunsInTheWorldAndWaitsOnTheLift) {
  show();
  auto* route = at<Route>("Level/Road/Route");
  ASSERT_NE(route, nullptr);
  ASSERT_GT(route->waypoints.size(), 10u);
  const RouteWaypoint& first = route->waypoints.front();
  EXPECT_NEAR(first.position.z, 0, 0.01f);
  EXPECT_GT(first.position.x, 100) << "ahead along +x";
  EXPECT_NEAR(first.yaw, 90, 0.01f);
  int holds = 0;
  for (const RouteWaypoint& w : route->waypoints)
    if (w.holdSeconds > 0) {
      ++holds;
      EXPECT_NEAR(w.position.x, pos("Level/Lift").x, 0.01f);
    }
  EXPECT_EQ(holds, 1);
  EXPECT_TRUE(route->waypoints.back().stop);
  EXPECT_NEAR(route->waypoints.back().position.y, 8.5f, 0.01f);
}

}  // namespace
}  // namespace bd
