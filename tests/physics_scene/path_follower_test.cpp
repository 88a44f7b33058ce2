// SPDX-License-Identifier: Apache-2.0
#include "physics_fixture.h"

namespace bd {
namespace {

// Counts how often the follower's completion action arrives. Done is registered as an op so that
// the scene text can name it under OnComplete.
class Ender : public Behaviour {
 public:
  int completed = 0;
  void Done() { ++completed; }
  static void describe(TypeBuilder<Ender>& t) { t.op("Done", &Ender::Done); }
};

class PathFollowerTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    Registry::get().add<Ender>("Ender");
    // Both hooks go in after the base SetUp, which replaces the whole PathGameLink and would wipe
    // them.
    PathGameLink::get().holdStill = [this] { return levelFail; };
    // The entry holds the count as it stood at the moment of the call, so "flightEnded:1" proves
    // that Done had already run.
    PathGameLink::get().flightEnded = [this] { order.push_back("flightEnded:" + std::to_string(ender()->completed)); };
    // Points named out of order in the file: the follower takes them in name order.
    load(R"({"objects": [
      {"name": "Ender", "behaviours": [{"type": "Ender"}]},
      {"name": "Flyer", "position": [0, 1, 0]},
      {"name": "Arc", "behaviours": [{"type": "ParabolicPathFollower", "fields": {
          "speed": 10, "target": "Flyer",
          "OnComplete": [{"target": "Ender", "type": "Ender", "op": "Done"}]}}],
       "children": [{"name": "P2", "position": [0, 1, 20]}, {"name": "P0", "position": [0, 1, 0]},
                    {"name": "P1", "position": [0, 6, 10]}]}
    ]})");
    follower = at<ParabolicPathFollower>("Arc");
  }
  Ender* ender() { return at<Ender>("Ender"); }
  ParabolicPathFollower* follower = nullptr;
  bool levelFail = false;
  std::vector<std::string> order;
};

TEST_F(PathFollowerTest, FliesThroughThePointsAndEndsWithItsActionsThenTheGame) {
  follower->Follow();
  Transform& flyer = findObject("Flyer")->transform();
  EXPECT_EQ(flyer.position(), Vec3(0, 1, 0));
  const float d = follower->duration();
  // Even the straight lines P0-P1-P2 measure 2 * sqrt(5² + 10²), about 22.4 m, so no curve through
  // the points can take less than 2.2 s.
  EXPECT_GT(d, 2.0f);  // more than 20 m of arc at 10 m/s
  float highest = 0;
  while (follower->flying()) {
    frames(1);
    // The height is sampled once a frame, so the peak at y = 6 can fall between two samples; the
    // tolerance below allows for that.
    highest = std::max(highest, flyer.position().y);
  }
  EXPECT_NEAR(highest, 6.0f, 0.2f);  // passed over the middle point
  EXPECT_NEAR(flyer.position().z, 20.0f, 1e-3f);
  EXPECT_EQ(ender()->completed, 1);
  EXPECT_EQ(order, std::vector<std::string>{"flightEnded:1"});  // after the completion actions
  frames(30);
  EXPECT_EQ(ender()->completed, 1);
}

TEST_F(PathFollowerTest, HoldsStillWhileTheLevelIsFailed) {
  follower->Follow();
  // Half a second into a flight of more than two, so the hold begins in mid-air.
  frames(30);
  const Vec3 at = findObject("Flyer")->transform().position();
  const float clock = follower->flightTime();
  levelFail = true;
  frames(120);
  EXPECT_EQ(findObject("Flyer")->transform().position(), at);
  EXPECT_EQ(follower->flightTime(), clock);
  levelFail = false;
  // The held flight goes on to its end by itself, without a second Follow().
  until([&] { return !follower->flying(); });
  EXPECT_EQ(ender()->completed, 1);
}

}  // namespace
}  // namespace bd
