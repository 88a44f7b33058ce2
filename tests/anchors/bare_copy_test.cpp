// SPDX-License-Identifier: Apache-2.0
// The level benchmark's bare Bullet copy does the physics the level does: driven in step with the
// game by the autopilot's rules, its bus covers the same distance, stands on its wheels as the
// game's does, and the same props are asleep at the end. A copy that slides on its body, never
// lets a prop sleep or misses the level's lifts and blasts fails here, and so would its figures.
#include "../app/app_fixture.h"

#include "bare_copy.h"

#include "level/main_script.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/components/physics_components.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "platform/vehicle/vehicle_dynamics.h"

#include <cmath>
#include <string>

namespace bd::test {
namespace {

struct Level {
  int index;
  const char* what;
};

// Stairs levels with a lift and steps, a plain simple level, one with a blast, the heaviest.
constexpr Level kLevels[] = {
    {0, "stairs"}, {3, "stairs with a lift"}, {5, "simple level 1"}, {8, "a blast sets boards loose"}, {13, "the heaviest"}};
constexpr int kDriveFrames = 60 * 30;

class BareCopyTest : public AppTest, public ::testing::WithParamInterface<Level> {};

TEST_P(BareCopyTest, DrivesTheLevelAsTheGameDoes) {
  const Level level = GetParam();
  ok("ads fill off");
  ok(std::string("pref set SimpleMode string ") + (level.index >= 5 ? "true" : "false"));
  ok(std::string("pref set CurrentMode int ") + (level.index >= 5 ? "0" : "1"));
  ok("pref set CurrentDifficulty string Easy");
  ok("play " + std::to_string(level.index));
  ok("call MainScript.StartGame");
  ok("autopilot on");
  frames(60);

  SceneObject* busObject = MainScript::Instance() ? MainScript::Instance()->Player.get() : nullptr;
  ASSERT_NE(busObject, nullptr) << level.what;
  VehicleController* bus = busObject->getBehaviour<VehicleController>();
  Rigidbody* body = busObject->getBehaviour<Rigidbody>();
  ASSERT_TRUE(bus && body && bus->dynamics()) << level.what;
  phys::World& world = PhysicsSystem::get().world();
  bench::BareCopy bare(world, body->body(), bus->dynamics()->build(), Autopilot::get().driver());

  double gameMetres = 0, bareMetres = 0;
  long gameWheels = 0, bareWheels = 0, wheelSteps = 0, gameAsleep = 0, bareAsleep = 0;
  glm::vec3 gameAt = world.position(body->body()), bareAt = bare.busPosition();
  for (int f = 0; f < kDriveFrames; ++f) {
    const std::uint64_t before = world.stepCount();
    frames(1);
    for (std::uint64_t s = before; s < world.stepCount(); ++s) bare.step(Runtime::kFixedStep);
    const glm::vec3 g = world.position(body->body()), b = bare.busPosition();
    gameMetres += glm::length(g - gameAt);
    bareMetres += glm::length(b - bareAt);
    gameAt = g;
    bareAt = b;
    for (std::size_t w = 0; w < bus->dynamics()->wheelCount(); ++w) gameWheels += bus->dynamics()->wheelInContact(w);
    bareWheels += bare.wheelsOnGround();
    wheelSteps += bare.wheelCount();
    // Props asleep, frame by frame: a copy that wakes what the game lets rest (or the other way
    // round) shows here long before its figures do.
    gameAsleep += bench::sleepingBodies(world, body->body());
    bareAsleep += bare.sleepingBodies();
  }
  ASSERT_GT(gameMetres, 100.0) << level.what << ": the game's bus should have driven on";
  EXPECT_NEAR(bareMetres, gameMetres, 0.05 * gameMetres) << level.what;
  ASSERT_GT(wheelSteps, 0);
  const double gameDown = double(gameWheels) / double(wheelSteps), bareDown = double(bareWheels) / double(wheelSteps);
  // Stairs and jumps leave wheels in the air now and then; a bus on its body would have none down.
  EXPECT_GT(bareDown, 0.6) << level.what << ": the copy's wheels should stand on the road";
  EXPECT_NEAR(bareDown, gameDown, 0.05) << level.what;
  EXPECT_EQ(bare.dynamicBodies(), bench::dynamicBodies(world, body->body())) << level.what;
  // A prop that tumbles a little otherwise comes to rest a little later: within a factor of two
  // of the game's, body-frames asleep over the drive; never none where the game's props sleep.
  EXPECT_GE(2 * bareAsleep, gameAsleep) << level.what << ": props asleep over the drive (body-frames)";
  EXPECT_LE(bareAsleep, 2 * gameAsleep + 60) << level.what << ": props asleep over the drive (body-frames)";
}

INSTANTIATE_TEST_SUITE_P(Levels, BareCopyTest, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& info) { return "Level" + std::to_string(info.param.index); });

}  // namespace
}  // namespace bd::test
