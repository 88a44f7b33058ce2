// SPDX-License-Identifier: Apache-2.0
// A level loaded again and again in one run: the physics must look the same on the hundredth
// load as on the first, with reports still reaching the objects of the current load.
#include "physics_fixture.h"

#include <sstream>

namespace bd {
namespace {

using test::Listener;

class LongPlayTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    test::registerListener();
    std::ostringstream level;
    level << R"({"objects": [
      {"name": "Gate", "behaviours": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
                                      {"type": "Listener"}]},
      {"name": "Ball", "position": [0, 2, 0],
       "behaviours": [{"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody"}, {"type": "Listener"}]})";
    for (int i = 0; i < 40; ++i)
      level << R"(, {"name": "Wall)" << i << R"(", "position": [)" << 10 + i * 3
            << R"(, 0, 0], "behaviours": [{"type": "BoxCollider"}]})";
    level << "]}";
    text = level.str();
  }
  // Loads the level and plays until the ball has passed through the gate.
  void playOnce() {
    load(text);
    Listener* gate = at<Listener>("Gate");
    ASSERT_NE(gate, nullptr);
    until([&] { return gate->heard.size() >= 2; }, 300);
    EXPECT_EQ(gate->heard, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
  }
  std::string text;
};

TEST_F(LongPlayTest, ReloadingALevelLeavesThePhysicsWhereItWas) {
  playOnce();
  PhysicsSystem& ps = PhysicsSystem::get();
  const std::size_t bodies = ps.world().bodyCount();
  const std::size_t slots = ps.world().slotCount();
  const std::size_t records = ps.bodyRecords();
  for (int load = 0; load < 100; ++load) playOnce();
  EXPECT_EQ(ps.world().bodyCount(), bodies);
  // The slots of the last level wait for their exits to be read before they are used again.
  EXPECT_LE(ps.world().slotCount(), 2 * slots);
  EXPECT_LE(ps.bodyRecords(), 2 * records + 2);
}

}  // namespace
}  // namespace bd
