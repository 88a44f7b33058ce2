// SPDX-License-Identifier: Apache-2.0
#include "physics_fixture.h"

namespace bd {
namespace {

using test::Listener;

class TriggerTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    test::registerListener();
    // A trigger box at the origin and a ball that falls through it.
    load(R"({"objects": [
      {"name": "Gate", "behaviours": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
                                      {"type": "Listener"}]},
      {"name": "Ball", "tag": "Player", "position": [0, 3, 0],
       "behaviours": [{"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody"}, {"type": "Listener"}]}
    ]})");
    gate = at<Listener>("Gate");
    ball = at<Listener>("Ball");
  }
  Listener* gate = nullptr;
  Listener* ball = nullptr;
};

TEST_F(TriggerTest, EnterStayExitInOrderOnBothObjects) {
  frames(180);  // falls through the 1 m thick gate and out the bottom
  EXPECT_EQ(gate->heard, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ball->heard, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
  EXPECT_GT(gate->stays, 0);
}

TEST_F(TriggerTest, DisablingTheTriggerReportsOneExitAndNothingAfter) {
  until([&] { return !gate->heard.empty(); });
  ASSERT_EQ(gate->heard, std::vector<std::string>{"enter:Ball"});
  at<BoxCollider>("Gate")->setEnabled(false);
  frames(120);
  EXPECT_EQ(ball->heard, (std::vector<std::string>{"enter:Gate", "exit:Gate"}));
  const int stays = gate->stays;
  frames(10);
  EXPECT_EQ(gate->stays, stays);
}

TEST_F(TriggerTest, DeactivatingOrDestroyingTheOtherObjectReportsOneExit) {
  until([&] { return !gate->heard.empty(); });
  SceneObject::destroy(&ball->object());
  frames(30);
  EXPECT_EQ(gate->heard, (std::vector<std::string>{"enter:Ball"}));  // its exit has no collider left to name
  EXPECT_EQ(findObject("Ball"), nullptr);

  // A ball hidden while inside: one exit, named.
  SceneObject* b2 = SceneObject::create("Ball2");
  b2->transform().setPosition({0, 0.2f, 0});
  b2->addBehaviour<SphereCollider>()->radius = 0.3f;
  b2->addBehaviour<Rigidbody>()->setKinematic(true);
  frames(3);
  ASSERT_EQ(gate->heard.back(), "enter:Ball2");
  b2->setActive(false);
  frames(5);
  EXPECT_EQ(gate->heard.back(), "exit:Ball2");
  EXPECT_EQ(std::count(gate->heard.begin(), gate->heard.end(), "exit:Ball2"), 1);
}

// Who hears a report is worked out again whenever a behaviour comes or goes: a listener switched
// off mid-overlap hears nothing more, one switched on or added hears the next reports.
TEST_F(TriggerTest, ListenersSwitchedOnOffOrAddedMidOverlapHearTheNextReports) {
  until([&] { return !gate->heard.empty(); });
  ASSERT_EQ(gate->heard, std::vector<std::string>{"enter:Ball"});
  gate->setEnabled(false);
  ball->setEnabled(false);
  const int stays = gate->stays;
  frames(3);
  EXPECT_EQ(gate->stays, stays);
  gate->setEnabled(true);
  frames(1);
  EXPECT_GT(gate->stays, stays);
  auto* late = at<Collider>("Gate")->object().addBehaviour<Listener>();
  frames(120);
  EXPECT_GT(late->stays, 0);
  EXPECT_EQ(late->heard, std::vector<std::string>{"exit:Ball"});
  EXPECT_EQ(gate->heard, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  EXPECT_EQ(ball->heard, std::vector<std::string>{"enter:Gate"});  // off since
}

class WallTest : public test::PhysicsTest {};

TEST_F(WallTest, ContactStaysWhilePushedAgainstAWall) {
  test::registerListener();
  load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
    {"name": "Wall", "position": [0, 1, 5], "behaviours": [{"type": "BoxCollider", "fields": {"size": [10, 2, 1]}}, {"type": "Listener"}]},
    {"name": "Crate", "position": [0, 0.5, 3.9], "behaviours": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 50}}]}
  ]})");
  auto* wall = at<Listener>("Wall");
  auto* crate = at<Rigidbody>("Crate");
  for (int i = 0; i < 60; ++i) {
    crate->AddForce({0, 0, 2000});  // keeps leaning on the wall
    frames(1);
  }
  ASSERT_FALSE(wall->heard.empty());
  EXPECT_EQ(wall->heard.front(), "hit:Crate");
  EXPECT_GT(wall->stays, 20);
}

}  // namespace
}  // namespace bd
