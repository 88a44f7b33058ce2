#pragma once
// SPDX-License-Identifier: Apache-2.0
// The same 200-body level built twice: through bd::phys::World with the bus dynamics, and directly
// on a bare Bullet dynamics world with Bullet's own raycast vehicle, for comparing step costs.
#include <memory>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/vehicle_dynamics.h"

namespace bd::bench {

constexpr float kStep = 0.02f;  // seconds of game time per physics step
constexpr int kStaticBoxes = 120;
constexpr int kDynamicBoxes = 78;  // with the ground mesh and the bus: 200 bodies

// The input the bus drives with at step i: gas and a slow weave, so it stays among the props.
vehicle::VehicleInput busInput(int step);

// Ground as a triangle mesh, kerbs and buildings as static boxes, crates as dynamic boxes, a bus.
struct WorldLevel {
  WorldLevel();
  void step(int i);
  phys::World world;
  phys::BodyId chassis = phys::kNoBody;
  std::unique_ptr<vehicle::VehicleDynamics> bus;
};

// The same shapes, masses and bus on a plain btDiscreteDynamicsWorld.
struct BareLevel {
  BareLevel();
  ~BareLevel();
  void step(int i);
  struct Impl;
  std::unique_ptr<Impl> impl;
};

// A bus on a flat 4 km road box, for the drive benchmark.
struct FlatDrive {
  FlatDrive();
  void step(int i);
  phys::World world;
  phys::BodyId chassis = phys::kNoBody;
  std::unique_ptr<vehicle::VehicleDynamics> bus;
};

}  // namespace bd::bench
