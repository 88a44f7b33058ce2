// SPDX-License-Identifier: Apache-2.0
#include "physics_fixture.h"

#include "platform/core/time.h"
#include "platform/ui/ui.h"

#include <cstring>

namespace bd {
namespace {

// A long road on layer 12 that ends at z = 400, then plain ground on layer 0 beyond it. The bus's
// wheels hang under a turned "Model", placed so that they stand square under the bus: 2 m apart,
// the front axle 3.5 m ahead of the origin and the rear one 3 m behind it.
const char* kRoad = R"({"objects": [
  {"name": "Road", "layer": 12, "behaviours": [{"type": "BoxCollider", "fields": {"size": [60, 1, 1400], "center": [0, -0.5, -300]}}]},
  {"name": "Field", "position": [0, 0, 700], "behaviours": [{"type": "BoxCollider", "fields": {"size": [60, 1, 600], "center": [0, -0.5, 0]}}]},
  {"name": "Bus", "tag": "Player", "behaviours": [
    {"type": "Rigidbody", "fields": {"mass": 10000}},
    {"type": "BoxCollider", "fields": {"size": [2.5, 2.4, 12], "center": [0, 1.6, 0]}},
    {"type": "VehicleController", "fields": {"maxSpeed": 100,
      "wheels": ["Bus/Model/FL", "Bus/Model/FR", "Bus/Model/RL", "Bus/Model/RR"]}}],
   "children": [{"name": "Model", "position": [0, 0.2, 0], "rotation": [0, 5, 0],
                 "children": [{"name": "FL", "position": [-1.30124, -0.2, 3.39952]}, {"name": "FR", "position": [0.69114, -0.2, 3.57384]},
                              {"name": "RL", "position": [-0.73472, -0.2, -3.07574]}, {"name": "RR", "position": [1.25766, -0.2, -2.90142]}]}]},
  {"name": "Bar", "behaviours": [{"type": "Image"}]}
]})";

class VehicleTest : public test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    registerUiModel();
    VehicleGameLink& link = VehicleGameLink::get();
    link.inBrakeZone = [this] { return brakeZone; };
    link.groundCheckMask = [] { return LayerMask::everything(); };
    link.setRayHitPoint = [this](const Vec3& p) {
      rayHitPoint = p;
      ++rayHits;
    };
    link.speedBar = [] { return findObject("Bar")->getBehaviour<Image>(); };
    load(kRoad);
    bus = at<VehicleController>("Bus");
    ASSERT_NE(bus, nullptr);
    frames(30);  // settles on its wheels
  }
  void drive(float gas, float brake, float steer = 0) {
    VehicleController::setInputOverride(DriveInput{gas, brake, steer, 0});
  }
  VehicleController* bus = nullptr;
  bool brakeZone = false;
  Vec3 rayHitPoint{-1, -1, -1};
  int rayHits = 0;
};

TEST_F(VehicleTest, AcceleratesToNearItsMaximumAndStopsUnderBrakes) {
  EXPECT_TRUE(bus->onGround());
  drive(1, 0);
  frames(60 * 20);
  EXPECT_GT(bus->speed(), 90.0f);
  EXPECT_LE(bus->speed(), 101.0f);  // held at the maximum
  EXPECT_NEAR(findObject("Bar")->getBehaviour<Image>()->fillAmount(), bus->speed() / 220.0f, 0.01f);
  drive(0, 1);
  until([&] { return bus->speed() < 0.5f; }, 60 * 8);
  EXPECT_LT(bus->speed(), 0.5f);
  EXPECT_GE(bus->speed(), 0.0f);
}

TEST_F(VehicleTest, VisualWheelsFollowTheWheelsOfTheDynamics) {
  drive(1, 0, 0.6f);
  frames(90);
  SceneObject* model = findObject("Bus/Model");
  const Vec3 fl = model->findChild("FL")->transform().position();
  const Vec3 fr = model->findChild("FR")->transform().position();
  const Vec3 rl = model->findChild("RL")->transform().position();
  // Left and right of the front axle, a wheelbase ahead of the rear, centred a wheel radius above the road.
  const Transform& body = bus->transform();
  EXPECT_NEAR(glm::length(fl - fr), 2.0f, 0.05f);
  EXPECT_NEAR(glm::dot(fl - rl, body.forward()), 6.5f, 0.05f);
  EXPECT_NEAR(fl.y, 0.5f, 0.1f);
  // The front wheels are turned (steering) and the rear ones are not.
  const Quat frontTurn = glm::inverse(body.rotation()) * model->findChild("FL")->transform().rotation();
  const Quat rearTurn = glm::inverse(body.rotation()) * model->findChild("RL")->transform().rotation();
  EXPECT_GT(std::abs(yawOf(frontTurn * Vec3(0, 0, 1)) - yawOf(rearTurn * Vec3(0, 0, 1))), 5.0f);
}

TEST_F(VehicleTest, TheDragRuleHasThreeCases) {
  Rigidbody* rb = bus->rigidbody();
  drive(1, 0);
  frames(120);
  EXPECT_FLOAT_EQ(rb->drag(), 0.05f);  // under gas
  drive(0.05f, 0);
  frames(2);  // at least one physics step (50 a second against 60 frames)
  EXPECT_FLOAT_EQ(rb->drag(), 1.0f);  // coasting forwards on the ground
  brakeZone = true;
  frames(2);
  EXPECT_FLOAT_EQ(rb->drag(), 0.5f);  // the brake-zone flag wins over everything
  brakeZone = false;
  drive(0, 0);
  until([&] { return bus->speed() < 0.5f; }, 600);
  frames(2);
  EXPECT_FLOAT_EQ(rb->drag(), 0.05f);  // standing still is not coasting
}

TEST_F(VehicleTest, TheGroundProbeRecordsThePositionOnlyOverLayer12) {
  frames(1);
  ASSERT_GT(rayHits, 0);
  EXPECT_EQ(rayHitPoint, bus->transform().position());
  bus->place({0, 0.6f, 700}, 0);  // over the layer-0 field
  frames(10);
  const Vec3 kept = rayHitPoint;
  EXPECT_LT(kept.z, 10.0f);  // still the last position over the road
  EXPECT_TRUE(bus->onGround());
  bus->place({0, 30, 700}, 0);  // high above the field: not on the ground
  frames(1);
  EXPECT_FALSE(bus->onGround());
  EXPECT_EQ(rayHitPoint, kept);
}

TEST_F(VehicleTest, EngineOffGivesNoDriveAndFreezingHoldsTheBus) {
  bus->setEngine(false);
  drive(1, 0);
  frames(120);
  EXPECT_LT(bus->speed(), 0.5f);
  bus->setEngine(true);
  frames(120);
  EXPECT_GT(bus->speed(), 5.0f);
  Rigidbody* rb = bus->rigidbody();
  rb->setKinematic(true);
  rb->setVelocity(Vec3(0));
  const Vec3 at = bus->transform().position();
  frames(60);
  EXPECT_LT(glm::length(bus->transform().position() - at), 0.01f);
}

class DeterminismTest : public test::PhysicsTest {
 protected:
  Vec3 run() {
    SceneManager::get().shutdown();
    Runtime::get().resetForTests();
    PhysicsSystem::get().resetForTests();
    Runtime::get().setPhysics(&PhysicsSystem::get());
    load(kRoad);
    auto* bus = at<VehicleController>("Bus");
    for (int f = 0; f < 60 * 30; ++f) {
      const float s = std::sin(f * 0.01f);
      VehicleController::setInputOverride(DriveInput{f < 1200 ? 1.0f : 0.0f, f >= 1500 ? 0.7f : 0.0f, s * 0.6f, 0});
      frames(1);
    }
    return bus->transform().position();
  }
};

TEST_F(DeterminismTest, TheSameDriveEndsAtTheSamePositionToTheLastBit) {
  registerUiModel();
  const Vec3 a = run();
  const Vec3 b = run();
  EXPECT_GT(glm::length(a), 50.0f);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

}  // namespace
}  // namespace bd
