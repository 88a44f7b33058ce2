#pragma once
// SPDX-License-Identifier: Apache-2.0
// The anchor of the level benchmarks: a plain Bullet program doing the physics a level needs, made
// from the game's own world. It holds a copy of every body (shapes, masses, friction, flags, the
// layer rule for which pairs meet, sleeping as the game's), and Bullet's own raycast vehicle on the
// bus with the game's wheels, springs and pedal rules, driven along the level's route by the
// autopilot's own rules from where its own bus is. What the game moves by script (platforms, lifts,
// the bus on a jump's arc, a respawn, a blast) it takes from the game's world each step, as a bare program
// would run its own animations. Anything else the game does (its behaviours, reports, cameras,
// sound and screen) it leaves out: the game's frame against this is the cost of being a game.
#include "platform/physics/physics_world.h"
#include "platform/vehicle/autopilot/route_driver.h"
#include "platform/vehicle/vehicle_spec.h"

#include <cstdint>
#include <memory>

namespace bd::bench {

class BareCopy {
 public:
  // `chassis` is the game's bus body, `build` its vehicle, `route` the autopilot's route driver as
  // it stands (its points and how far along them it is).
  BareCopy(phys::World& game, phys::BodyId chassis, const vehicle::VehicleSpec& build, const RouteDriver& route);
  ~BareCopy();
  BareCopy(const BareCopy&) = delete;
  BareCopy& operator=(const BareCopy&) = delete;

  // One fixed step of `dt` seconds: scripted motion from the game, the route's inputs, the vehicle,
  // drag, Bullet's step.
  void step(float dt);

  // Read-outs for holding the copy to the game.
  glm::vec3 busPosition() const;          // the bus's origin, as the game places it
  float busSpeedKmh() const;
  int wheelsOnGround() const;
  int wheelCount() const;
  int dynamicBodies() const;              // the bus left out
  int sleepingBodies() const;             // of those
  int bodyCount() const;
  // Times the copy's bus was put where the game's is while not scripted: the game teleported its
  // own (a respawn, a lift).
  int busResets() const;
  // Props the game set moving by script (a blast) that the copy then set moving as the game's.
  int propsSetLoose() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// Of the game's world, for the same read-outs: dynamic bodies besides `chassis`, and those asleep.
int dynamicBodies(const phys::World& game, phys::BodyId chassis);
int sleepingBodies(const phys::World& game, phys::BodyId chassis);

}  // namespace bd::bench
