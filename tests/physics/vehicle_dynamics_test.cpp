// SPDX-License-Identifier: Apache-2.0
// The bus preset on flat ground and ramps: acceleration, brakes, the speed cap, reversing,
// steering, external driving, wheel read-outs and determinism.
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "platform/vehicle/vehicle_dynamics.h"
#include "world_fixture.h"

namespace bd::vehicle {
namespace {

using phys::test::kStep;

// The game's ordinary drag on the bus body (the brake-zone and coasting values are higher).
constexpr float kNormalDrag = 0.05f;

// A bus at rest on a 4 km ground box, facing +Z.
class Bus : public ::testing::Test {
 protected:
  void SetUp() override { make(busPreset()); }
  // The ground's top is at y = 0 and reaches z = 2000, leaving 3.5 km of road ahead of the start.
  // The chassis must exist before VehicleDynamics, which is built on its id.
  void make(const VehicleSpec& build) {
    ground = phys::test::addBox(world, {0, -1, 0}, {2000, 1, 2000}, phys::MotionType::Static);
    chassis = VehicleDynamics::createChassis(world, build, {0, 2.1f, -1500}, glm::quat(1, 0, 0, 0));
    world.setLinearDrag(chassis, kNormalDrag);
    bus = std::make_unique<VehicleDynamics>(world, chassis, build);
    drive(1.0f, {});  // settle on the suspension
  }
  void drive(float seconds, const VehicleInput& in) {
    // Rounding keeps a float division that lands just under a whole number from losing a step: 3 s
    // is 150 ticks.
    for (int i = 0, n = int(std::lround(seconds / kStep)); i < n; ++i) tick(in);
  }
  void tick(const VehicleInput& in) {
    // The vehicle acts on the chassis first and the world then moves it, so each input takes
    // effect within its own tick.
    bus->step(in, kStep);
    world.step(kStep);
    // The up axis's y is the cosine of the tilt: 0.98 is about 11 degrees. Keeping the lowest
    // value catches a lean that has righted itself by the end of the test.
    lowestUp = std::min(lowestUp, up().y);
  }
  glm::vec3 up() const { return world.rotation(chassis) * glm::vec3(0, 1, 0); }
  glm::vec3 forward() const { return world.rotation(chassis) * glm::vec3(0, 0, 1); }
  // Seconds of `in` until `done` holds (or the limit).
  template <class Pred>
  float timeUntil(const VehicleInput& in, Pred done, float limit) {
    // The condition is tested before each tick, so one that already holds gives 0. One that never
    // holds gives about the limit, which is why callers pass a limit well above the bound they
    // check.
    float t = 0;
    while (!done() && t < limit) {
      tick(in);
      t += kStep;
    }
    return t;
  }

  phys::World world;
  phys::BodyId ground = phys::kNoBody;
  phys::BodyId chassis = phys::kNoBody;
  // Declared after the world, so it is destroyed before the world it was built on.
  std::unique_ptr<VehicleDynamics> bus;
  float lowestUp = 1.0f;
};

// The fields are gas, brake, steer and handbrake, in that order.
const VehicleInput kGas{1, 0, 0, 0};
const VehicleInput kBrake{0, 1, 0, 0};

TEST_F(Bus, RestsLevelOnItsWheels) {
  ASSERT_TRUE(bus->valid());
  EXPECT_NEAR(bus->speedKmh(), 0.0f, 0.1f);
  EXPECT_GT(up().y, 0.9999f);
  for (std::size_t i = 0; i < bus->wheelCount(); ++i) {
    EXPECT_TRUE(bus->wheelInContact(i)) << i;
    // The wheel stands on the ground: its centre one radius above it.
    EXPECT_NEAR(bus->wheelPose(i).position.y, busPreset().wheels[i].radius, 0.01f) << i;
  }
}

TEST_F(Bus, AcceleratesToNearItsMaximumSpeedAndStopsUnderBrakes) {
  float to90 = timeUntil(kGas, [&] { return bus->speedKmh() >= 90.0f; }, 40.0f);
  EXPECT_GE(to90, 8.0f);
  EXPECT_LE(to90, 20.0f);
  drive(15.0f, kGas);
  EXPECT_GE(bus->speedKmh(), 0.95f * bus->maxSpeed());
  EXPECT_LE(bus->speedKmh(), bus->maxSpeed() + 0.5f);
  EXPECT_TRUE(bus->drivingForwards());
  EXPECT_GT(bus->engineRevs(), 0.5f);
  // Off the gas, down to 60 km/h, then full brakes.
  timeUntil({}, [&] { return bus->speedKmh() <= 60.0f; }, 60.0f);
  glm::vec3 from = world.position(chassis);
  // Waits for 1 km/h rather than a full stop, because a brake held at a standstill backs the bus
  // up. Stopping from 60 km/h (16.7 m/s) within 35 m needs a mean deceleration of about 4 m/s^2.
  float stop = timeUntil(kBrake, [&] { return bus->speedKmh() < 1.0f; }, 20.0f);
  EXPECT_LE(stop, 4.0f);
  EXPECT_LT(glm::length(world.position(chassis) - from), 35.0f);
  EXPECT_GT(lowestUp, 0.98f);  // no nose-over
  EXPECT_NEAR(forward().z, 1.0f, 0.01f);  // and no swerve
}

struct CapCase {
  const char* name;
  float maxSpeed;  // km/h
  float drag;
};

// Takes the settled bus from the fixture and adds the cap and drag of each case.
class SpeedCap : public Bus, public ::testing::WithParamInterface<CapCase> {};

TEST_P(SpeedCap, NoDriveForceAboveTheMaximum) {
  bus->setMaxSpeed(GetParam().maxSpeed);
  world.setLinearDrag(chassis, GetParam().drag);
  // The peak is taken on every one of the 1500 ticks (30 s), so a brief overshoot fails too. The
  // final speed must still be near the cap: for 60 km/h, at most 60.5 at any time and at least
  // 55.8 at the end.
  float fastest = 0;
  for (int i = 0; i < 1500; ++i) {
    tick(kGas);
    fastest = std::max(fastest, bus->speedKmh());
  }
  EXPECT_LE(fastest, GetParam().maxSpeed + 0.5f);
  EXPECT_GE(bus->speedKmh(), GetParam().maxSpeed * 0.93f);
}

INSTANTIATE_TEST_SUITE_P(All, SpeedCap,
                         ::testing::Values(CapCase{"Slow", 30.0f, 0.0f}, CapCase{"Town", 60.0f, kNormalDrag},
                                           CapCase{"PresetNoDrag", 110.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bus, EngineOffGivesNoDrive) {
  bus->setEngineOn(false);
  drive(3.0f, kGas);
  EXPECT_LT(bus->speedKmh(), 0.5f);
  EXPECT_EQ(bus->engineRevs(), 0.0f);
  // With the engine running this input would reverse the bus from rest, so it checks that the
  // engine switch cuts reverse drive as well.
  drive(3.0f, kBrake);
  EXPECT_LT(bus->speedKmh(), 0.5f);
}

TEST_F(Bus, HoldingTheBrakeAtAStandstillBacksUp) {
  drive(10.0f, kBrake);
  EXPECT_LT(bus->forwardSpeedKmh(), -0.9f * busPreset().reverseMaxSpeed);
  EXPECT_GE(bus->forwardSpeedKmh(), -busPreset().reverseMaxSpeed - 0.5f);
  EXPECT_FALSE(bus->drivingForwards());
  // The bus started at z = -1500, so it has really rolled back more than 10 m.
  EXPECT_LT(world.position(chassis).z, -1510.0f);
  // Gas while rolling back brakes first, then drives forwards.
  float stopped = timeUntil(kGas, [&] { return bus->forwardSpeedKmh() > -0.5f; }, 10.0f);
  EXPECT_LT(stopped, 3.0f);
  drive(2.0f, kGas);
  EXPECT_GT(bus->forwardSpeedKmh(), 5.0f);
}

TEST_F(Bus, SteeringRightTurnsTowardsPlusXOnAModestCircle) {
  drive(3.0f, {0.3f, 0, 0, 0});
  drive(2.0f, {0.2f, 0, 1, 0});
  EXPECT_NEAR(bus->steerAngle(), busPreset().maxSteerAngle, 4.0f);  // little speed: nearly full lock
  // Starting from huge opposite values lets the first position set both corners of the box around
  // the path.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 1500; ++i) {  // 30 s: well over one full circle at this pace
    tick({0.2f, 0, 1, 0});
    lo = glm::min(lo, world.position(chassis));
    hi = glm::max(hi, world.position(chassis));
  }
  // Over a full circle the path's extent in x and in z each equal the diameter; their mean evens
  // out small drift.
  float diameter = 0.5f * ((hi.x - lo.x) + (hi.z - lo.z));
  EXPECT_GT(diameter, 12.0f);
  EXPECT_LT(diameter, 30.0f);
  EXPECT_GT(lowestUp, 0.99f);
}

TEST_F(Bus, SteerSignAndWheelPoses) {
  drive(1.0f, {0.3f, 0, 1, 0});
  EXPECT_GT(bus->steerAngle(), 10.0f);
  EXPECT_GT(forward().x, 0.01f);  // steer +1 swings the nose from +Z towards +X
  glm::vec3 right = world.rotation(chassis) * glm::vec3(1, 0, 0);
  // The front wheels show the steer; the rear wheels point along the chassis. The axle (+X) is
  // untouched by the wheel's spin, and swings back as the wheel turns right.
  glm::vec3 frontAxle = bus->wheelPose(0).rotation * glm::vec3(1, 0, 0);
  // Wheels 0 and 2 stand for the front and the rear axle.
  glm::vec3 rearAxle = bus->wheelPose(2).rotation * glm::vec3(1, 0, 0);
  float steer = std::sin(glm::radians(bus->steerAngle()));
  // Turned right by an angle s, the axle is right * cos(s) - forward * sin(s), so its forward part
  // is -sin(s): -0.5 at 30 degrees.
  EXPECT_NEAR(glm::dot(frontAxle, forward()), -steer, 0.01f);
  EXPECT_NEAR(glm::dot(rearAxle, forward()), 0.0f, 0.01f);
  EXPECT_NEAR(glm::dot(rearAxle, right), 1.0f, 0.01f);
  // Wheel centres hang under their suspension tops.
  for (std::size_t i = 0; i < bus->wheelCount(); ++i) {
    // The connection point is in the chassis's own axes, so it is rotated before the position is
    // added.
    glm::vec3 top = world.position(chassis) + world.rotation(chassis) * busPreset().wheels[i].connection;
    glm::vec3 down = bus->wheelPose(i).position - top;
    EXPECT_GT(glm::dot(down, -up()), 0.5f) << i;
    // Taking away the part along the up axis leaves the sideways offset, which must stay under 1
    // mm.
    EXPECT_LT(glm::length(down - glm::dot(down, up()) * up()), 1e-3f) << i;
  }
}

TEST_F(Bus, WheelsSpinWithTheRoad) {
  drive(2.0f, kGas);
  // Rolling forwards, the top of a wheel moves forwards: local +Y tips towards +Z.
  glm::quat a = bus->wheelPose(2).rotation;
  tick(kGas);
  glm::quat b = bus->wheelPose(2).rotation;
  glm::vec3 upBefore = a * glm::vec3(0, 1, 0);
  glm::vec3 upAfter = b * glm::vec3(0, 1, 0);
  glm::vec3 axle = b * glm::vec3(1, 0, 0);
  // Both vectors are unit length and square to the axle, so this is the sine of the turn, signed
  // by its direction about the axle.
  float turned = glm::dot(glm::cross(upBefore, upAfter), axle);
  // Distance rolled in one step over the radius gives radians. At 36 km/h a wheel of 0.5 m radius
  // would turn 10 * 0.02 / 0.5 = 0.4.
  float expected = (bus->forwardSpeedKmh() / 3.6f) * kStep / busPreset().wheels[2].radius;
  EXPECT_NEAR(turned, std::sin(expected), 0.02f);
}

TEST_F(Bus, GentleTurnsAtSpeedDoNotTipTheBus) {
  drive(14.0f, kGas);
  ASSERT_GT(bus->speedKmh(), 90.0f);
  // The steer jumps from side to side with no straight running between, so each swing starts from
  // the lean of the one before.
  for (float steer : {0.3f, -0.3f, 0.5f, -0.5f}) drive(3.0f, {0.6f, 0, steer, 0});
  EXPECT_GT(lowestUp, 0.97f);
  for (std::size_t i = 0; i < bus->wheelCount(); ++i) EXPECT_TRUE(bus->wheelInContact(i));
}

TEST_F(Bus, HandbrakeStopsTheRearWheels) {
  drive(5.0f, kGas);
  float v0 = bus->speedKmh();
  float stop = timeUntil({0, 0, 0, 1}, [&] { return bus->speedKmh() < 1.0f; }, 20.0f);
  // Makes sure the stop was from a real speed; a bus that barely moved would pass the time limit
  // for nothing.
  EXPECT_GT(v0, 40.0f);
  EXPECT_LT(stop, 8.0f);
}

TEST_F(Bus, DrivenExternallyTheChassisIsKinematicAndTakesNoInput) {
  drive(3.0f, kGas);
  bus->setDrivenExternally(true);
  EXPECT_TRUE(bus->drivenExternally());
  EXPECT_TRUE(world.isKinematic(chassis));
  glm::vec3 at = world.position(chassis);
  drive(1.0f, kGas);
  EXPECT_EQ(world.position(chassis), at);  // hangs where the path follower leaves it
  for (int i = 1; i <= 50; ++i) {
    // The target is set before the tick because the world's step carries it out. The gas passed
    // along must change nothing.
    world.moveKinematic(chassis, at + glm::vec3(0, 0.1f * float(i), 0.2f * float(i)), world.rotation(chassis));
    tick(kGas);
  }
  EXPECT_NEAR(world.position(chassis).y, at.y + 5.0f, 1e-3f);
  bus->setDrivenExternally(false);
  EXPECT_EQ(world.motionType(chassis), phys::MotionType::Dynamic);
  // The last moves ran at about 11 m/s (0.22 m per 0.02 s step), yet the body is handed back at
  // rest.
  EXPECT_EQ(world.linearVelocity(chassis), glm::vec3(0.0f));
  drive(4.0f, {});  // falls back onto its wheels
  // 2.1 is the chassis height at which the bus stands on flat ground.
  EXPECT_NEAR(world.position(chassis).y, 2.1f, 0.1f);
  EXPECT_GT(up().y, 0.95f);
}

TEST(BusOnARamp, RidesOverAFifteenDegreeRamp) {
  phys::World world;
  // Flat road, a 15 degree climb over 20 m, then a plateau: one mesh.
  const float rise = 20.0f * std::tan(glm::radians(15.0f));
  std::vector<glm::vec3> v;
  std::vector<std::uint32_t> idx;
  // The road's height is given at four places along z; the climb between 20 and 40 rises 20 *
  // tan(15 degrees) = 5.36 m.
  const float zs[] = {-200, 20, 40, 140}, ys[] = {0, 0, rise, rise};
  for (int i = 0; i < 4; ++i) {
    v.push_back({-10, ys[i], zs[i]});
    v.push_back({10, ys[i], zs[i]});
  }
  // Even vertices are the left edge and odd ones the right. Strip 0 becomes triangles 0, 2, 1 and
  // 1, 2, 3, both wound to face up.
  for (std::uint32_t i = 0; i < 3; ++i) idx.insert(idx.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
  phys::BodyDesc road;
  road.shapes.push_back(phys::Shape::mesh(v, idx));
  world.createBody(road);
  VehicleSpec build = busPreset();
  phys::BodyId chassis = VehicleDynamics::createChassis(world, build, {0, 2.1f, -100}, glm::quat(1, 0, 0, 0));
  world.setLinearDrag(chassis, kNormalDrag);
  VehicleDynamics bus(world, chassis, build);
  float lowestUp = 1;
  // The step limit (40 s) ends the loop if the bus gets stuck, and the check on z below then
  // fails.
  for (int i = 0; i < 2000 && world.position(chassis).z < 100; ++i) {
    // Gas only below 40 km/h holds a steady pace, so the bus does not leap off the crest.
    bus.step({bus.speedKmh() < 40.0f ? 1.0f : 0.0f, 0, 0, 0}, kStep);
    world.step(kStep);
    lowestUp = std::min(lowestUp, (world.rotation(chassis) * glm::vec3(0, 1, 0)).y);
  }
  EXPECT_GE(world.position(chassis).z, 100.0f);
  EXPECT_NEAR(world.position(chassis).y, rise + 2.1f, 0.1f);
  // A 15 degree pitch alone gives 0.966; 0.93 is about 21.6 degrees, which leaves some room for
  // rocking on the suspension.
  EXPECT_GT(lowestUp, 0.93f);  // pitched up the slope, never over
}

// The same 30 s input script on two fresh worlds.
std::vector<float> scriptedDrive() {
  phys::World world;
  phys::test::addBox(world, {0, -1, 0}, {2000, 1, 2000}, phys::MotionType::Static);
  // Ten loose boxes stand in a row across z = 60, so the run covers collisions as well as driving.
  for (int i = 0; i < 10; ++i)
    phys::test::addBox(world, {float(i) * 3.0f - 15.0f, 0.5f, 60.0f}, {0.5f, 0.5f, 0.5f}, phys::MotionType::Dynamic);
  VehicleSpec build = busPreset();
  phys::BodyId chassis = VehicleDynamics::createChassis(world, build, {0, 2.1f, 0}, glm::quat(1, 0, 0, 0));
  world.setLinearDrag(chassis, kNormalDrag);
  VehicleDynamics bus(world, chassis, build);
  for (int i = 0; i < 1500; ++i) {
    float t = float(i) * kStep;
    VehicleInput in;
    in.gas = t < 12 ? 1.0f : 0.4f;
    in.steer = std::sin(t * 0.7f) * 0.6f;
    in.brake = (t > 20 && t < 22) ? 0.8f : 0.0f;
    in.handbrake = (t > 26 && t < 27) ? 1.0f : 0.0f;
    bus.step(in, kStep);
    world.step(kStep);
  }
  std::vector<float> out;
  // Seven floats for each body come first, then three for each wheel, then the revs. The last
  // test's index into the bus depends on this layout.
  for (phys::BodyId id : world.bodies()) {
    glm::vec3 p = world.position(id);
    glm::quat q = world.rotation(id);
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
  }
  for (std::size_t i = 0; i < bus.wheelCount(); ++i) {
    glm::vec3 p = bus.wheelPose(i).position;
    out.insert(out.end(), {p.x, p.y, p.z});
  }
  out.push_back(bus.engineRevs());
  return out;
}

TEST(BusDeterminism, TwoIdenticalDrivesEndBitIdentical) {
  std::vector<float> first = scriptedDrive();
  std::vector<float> second = scriptedDrive();
  ASSERT_EQ(first.size(), second.size());
  // Comparing bytes is stricter than comparing floats: 0 and -0 would differ. The size check above
  // must come first, since memcmp reads the same length from both.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The ground and ten boxes come before the bus, so its floats start at 7 * 11 and the third of
  // them is z. Two runs that both stood still would match for nothing.
  EXPECT_GT(std::fabs(first[7 * 11 + 2]), 50.0f);  // the bus (body 12) really went somewhere
}

TEST(BusSetup, MissingOrStaticChassisGivesAnInertVehicle) {
  phys::World world;
  // No body has the id 42 in this empty world. The vehicle must then report no wheels and no
  // speed, and its step must do nothing.
  VehicleDynamics none(world, 42, busPreset());
  EXPECT_FALSE(none.valid());
  none.step(kGas, kStep);
  EXPECT_EQ(none.wheelCount(), 0u);
  EXPECT_EQ(none.speedKmh(), 0.0f);
  phys::BodyId wall = phys::test::addBox(world, {0, 0, 0}, {1, 1, 1}, phys::MotionType::Static);
  VehicleDynamics onWall(world, wall, busPreset());
  EXPECT_FALSE(onWall.valid());
  onWall.step(kGas, kStep);
  EXPECT_EQ(world.position(wall), glm::vec3(0.0f));
}

TEST(BusSetup, SixWheelsCarryTheBusToo) {
  phys::World world;
  phys::test::addBox(world, {0, -1, 0}, {200, 1, 200}, phys::MotionType::Static);
  VehicleSpec build = busPreset();
  // Copies a rear wheel and sets it 1.4 m further back, once on each side. The wheels must be in
  // the spec before the chassis and vehicle are built from it.
  WheelSpec tandem = build.wheels[2];
  tandem.connection.z -= 1.4f;
  for (float x : {-1.0f, 1.0f}) {
    tandem.connection.x = x;
    build.wheels.push_back(tandem);
  }
  phys::BodyId chassis = VehicleDynamics::createChassis(world, build, {0, 2.1f, 0}, glm::quat(1, 0, 0, 0));
  VehicleDynamics bus(world, chassis, build);
  ASSERT_EQ(bus.wheelCount(), 6u);
  for (int i = 0; i < 300; ++i) {
    bus.step(kGas, kStep);
    world.step(kStep);
  }
  EXPECT_GT(bus.speedKmh(), 30.0f);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(bus.wheelInContact(i)) << i;
}

}  // namespace
}  // namespace bd::vehicle
