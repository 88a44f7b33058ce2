// SPDX-License-Identifier: Apache-2.0
// The nine buses on a long flat floor, headless, through their own driving prefabs: each garage
// bar gives measurably more of what it says, the garage's upgrade adds to all three, the city bus
// the levels are timed with drives as it did before it had a model, the wheels roll and steer, and
// the follow camera keeps a long bus in view.
#include "../physics_scene/physics_fixture.h"

#include "platform/core/scene_loader.h"
#include "platform/ui/ui.h"
#include "track/track.h"

#include <cmath>

namespace bd {
namespace {

// What one run on the floor measured.
struct Measured {
  float topSpeed = 0;        // km/h after a long drive at full gas
  float secondsTo50 = -1;    // from standing, at full gas
  float stoppingMetres = 0;  // from 60 km/h at full brake
};

class HandlingTest : public test::PhysicsTest {
 protected:
  static inline const std::filesystem::path kAssets = std::filesystem::path(BD_SOURCE_DIR) / "assets";
  void SetUp() override {
    PhysicsTest::SetUp();
    registerUiModel();
    registerTrackTypes();  // the prefabs carry track behaviours too (the high brake light's glow)
    SceneLoader::setAssetsRoot(kAssets);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(kAssets / "scenes/buses/showroom.json", "Showroom", 0, &error)) << error;
    frames(1);
  }
  void TearDown() override {
    SceneLoader::setAssetsRoot({});
    PhysicsTest::TearDown();
  }
  // Bus n alone on the floor at the start of the straight, at rest.
  VehicleController* bus(int n) {
    VehicleController* shown = nullptr;
    for (int i = 0; i < 9; ++i) {
      SceneObject* b = findObject("Vehicles/Bus " + std::to_string(i));
      b->setActive(i == n);
      if (i == n) shown = b->getBehaviour<VehicleController>();
    }
    shown->place({0, shown->wheelRadius + 0.05f, -250}, 0);
    VehicleController::setInputOverride(DriveInput{});
    frames(60);  // settles on its springs
    return shown;
  }
  // Makes the bus again (its handling is fixed when it is made), at the start of the straight.
  static void remake(VehicleController* v) {
    VehicleController::setInputOverride(DriveInput{});
    v->object().setActive(false);
    v->object().setActive(true);
    v->place({0, v->wheelRadius + 0.05f, -250}, 0);
    frames(60);
  }
  static float z(const VehicleController* v) { return v->transform().position().z; }
  static Measured drive(VehicleController* v, float seconds = 45) {
    Measured r;
    VehicleController::setInputOverride(DriveInput{1, 0, 0, 0});
    const int n = int(seconds * 60);
    for (int f = 0; f < n; ++f) {
      frames(1);
      if (r.secondsTo50 < 0 && v->speed() >= 50.0f) r.secondsTo50 = float(f + 1) / 60.0f;
    }
    r.topSpeed = v->speed();
    return r;
  }
  static float stoppingFrom(VehicleController* v, float kmh) {
    VehicleController::setInputOverride(DriveInput{1, 0, 0, 0});
    until([&] { return v->speed() >= kmh; }, 60 * 40);
    const float from = z(v);
    VehicleController::setInputOverride(DriveInput{0, 1, 0, 0});
    until([&] { return v->speed() < 1.0f; }, 60 * 20);
    return z(v) - from;
  }
};

TEST_F(HandlingTest, EachBarGivesMeasurablyMoreOfWhatItSays) {
  // Bus 0 with one bar raised at a time, against itself with the bars it has.
  struct Case {
    const char* bar;
    VehicleRating rating;
  };
  const Case cases[] = {{"as built", {40, 45, 50}}, {"speed", {60, 45, 50}}, {"Power", {40, 65, 50}},
                        {"ChargeCapacity", {40, 45, 80}}};
  Measured runs[4];
  for (int i = 0; i < 4; ++i) {
    VehicleController* v = bus(0);
    v->rating = cases[i].rating;
    remake(v);
    runs[i] = drive(v);
    remake(v);
    runs[i].stoppingMetres = stoppingFrom(v, 60);
  }
  const Measured& base = runs[0];
  EXPECT_GT(runs[1].topSpeed, base.topSpeed + 15) << "a longer speed bar goes faster";
  EXPECT_LT(runs[2].secondsTo50, base.secondsTo50 * 0.85f) << "a longer power bar pulls away sooner";
  EXPECT_LT(runs[3].stoppingMetres, base.stoppingMetres * 0.92f) << "a longer charge bar stops shorter";
  // And each bar leaves what the others give alone.
  EXPECT_NEAR(runs[2].topSpeed, base.topSpeed, 3.0f);
  EXPECT_NEAR(runs[3].secondsTo50, base.secondsTo50, 0.1f);
}

TEST_F(HandlingTest, TheGaragesUpgradeAddsToEveryBarOfThatBusAlone) {
  int asked = -1;
  VehicleGameLink::get().barBonus = [&](int vehicle) {
    asked = vehicle;
    return vehicle == 3 ? 10 : 0;
  };
  VehicleController* school = bus(3);
  remake(school);
  EXPECT_EQ(asked, 3);
  const VehicleRating b = school->bars();
  EXPECT_EQ(b.speed, 45 + 10);
  EXPECT_EQ(b.Power, 50 + 10);
  EXPECT_EQ(b.ChargeCapacity, 55 + 10);
  const Measured upgraded = drive(school);
  VehicleGameLink::get().barBonus = [](int) { return 0; };
  remake(school);
  const Measured before = drive(school);
  EXPECT_NEAR(upgraded.topSpeed - before.topSpeed, 10.0f, 2.0f);
  EXPECT_LT(upgraded.secondsTo50, before.secondsTo50);
}

TEST_F(HandlingTest, EveryBusReachesItsBarsTopSpeedUprightAndStraight) {
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    VehicleController* v = bus(n);
    const float top = 60.0f + float(v->rating.speed);
    EXPECT_FLOAT_EQ(v->maxSpeed(), top);
    const Measured r = drive(v, 60);
    EXPECT_GT(r.topSpeed, top * 0.95f);
    EXPECT_LT(r.topSpeed, top + 1.5f);
    EXPECT_GT(r.secondsTo50, 0.0f);
    // Still upright and on its wheels after the drive.
    EXPECT_TRUE(v->onGround());
    EXPECT_GT(glm::dot(v->transform().up(), Vec3(0, 1, 0)), 0.95f);
    EXPECT_LT(std::abs(v->transform().position().x), 1.0f) << "it drove straight";
  }
}

TEST_F(HandlingTest, TheCityBusPullsAwayAndTopsOutAsItDidBeforeItsModel) {
  // The levels are timed with bus 0: before its model it reached 56 km/h in 6.0 s and settled
  // just under its 100 km/h (the drive fades over the last 5 km/h against the drag).
  VehicleController* v = bus(0);
  VehicleController::setInputOverride(DriveInput{1, 0, 0, 0});
  int f = 0;
  for (; f < 60 * 20 && v->speed() < 56.0f; ++f) frames(1);
  EXPECT_NEAR(float(f) / 60.0f, 6.0f, 0.6f);
  const Measured r = drive(v);
  EXPECT_GT(r.topSpeed, 95.0f);
  EXPECT_LE(r.topSpeed, 100.0f);
}

TEST_F(HandlingTest, EveryBusTurnsItsWheelsAndSteersItsFrontOnes) {
  // A wheel's heading and spin in the bus's frame.
  const auto yawInBus = [](const VehicleController* v, const Transform* w) {
    return yawOf(glm::inverse(v->transform().rotation()) * w->rotation() * Vec3(0, 0, 1));
  };
  const auto signedYaw = [](float deg) { return deg > 180.0f ? deg - 360.0f : deg; };
  for (int n = 0; n < 9; ++n) {
    SCOPED_TRACE("bus " + std::to_string(n));
    VehicleController* v = bus(n);
    const Transform* front = v->wheels[0].get();
    const Transform* rear = v->wheels[2].get();
    const Quat before = glm::inverse(v->transform().rotation()) * rear->rotation();
    VehicleController::setInputOverride(DriveInput{0.4f, 0, 1, 0});
    frames(40);
    const Quat after = glm::inverse(v->transform().rotation()) * rear->rotation();
    EXPECT_GT(glm::degrees(glm::angle(glm::inverse(before) * after)), 30.0f) << "the rear wheels roll";
    EXPECT_GT(signedYaw(yawInBus(v, front)), 10.0f) << "the front wheels steer to the right";
    EXPECT_NEAR(signedYaw(yawInBus(v, rear)), 0.0f, 0.5f) << "the driven wheels do not";
    if (!v->trailingWheels.empty()) {
      const float trailing = signedYaw(yawInBus(v, v->trailingWheels[0].get()));
      if (v->trailingSteer < 0.0f) {
        EXPECT_LT(trailing, -2.0f) << "the trailing axle follows the front's track";
      } else {
        EXPECT_NEAR(trailing, 0.0f, 0.5f);
      }
    }
  }
}

TEST_F(HandlingTest, TheFollowCameraStaysAsFarBehindTheBackOfALongBus) {
  auto* cam = findObject("Camera")->getBehaviour<VehicleCamera>();
  cam->setEnabled(true);
  // The city bus (11.8 m of box) is followed from 14 m; the articulated bus (17.8 m) from as far
  // behind its back.
  for (auto [n, behind] : {std::pair{0, 14.0f}, std::pair{7, 14.0f + 17.8f / 2.0f - 6.0f}}) {
    SCOPED_TRACE("bus " + std::to_string(n));
    VehicleController* v = bus(n);
    cam->target = &v->transform();
    frames(240);
    Vec3 gap = v->transform().position() - cam->transform().position();
    gap.y = 0;
    EXPECT_NEAR(glm::length(gap), behind, 0.3f);
  }
}

}  // namespace
}  // namespace bd
