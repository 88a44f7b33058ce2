#pragma once
// SPDX-License-Identifier: Apache-2.0
// Bus dynamics: a raycast-suspension vehicle (Bullet's raycast vehicle) on a dynamic chassis body of
// a bd::phys::World. It turns pedal and steering inputs into wheel forces each physics step and reads
// back what the vehicle controller, its cameras and its sounds need: speed, wheel poses and contacts,
// direction of travel and engine revs. It knows nothing of scene objects.
//
// Use: call step(input, dt) once per physics step, before World::step(dt). Units: metres, seconds,
// kilograms; speeds in km/h where the name says so. Steer +1 turns towards the chassis's +X side.
//
// Pedals (engine on):
//   gas only       forward drive; when rolling backwards faster than 1 km/h it brakes instead
//   brake only     brakes while rolling forwards faster than 1 km/h; otherwise it backs up
//                  (reverse drive up to reverseMaxSpeed) - a bus reverses by holding the brake
//   gas and brake  brakes (with the larger pedal when rolling backwards)
//   handbrake      brakes the handbrake wheels and takes drive off them
// Drive force fades out over the last 5 % below the maximum speed and is zero above it. With the
// engine off there is no drive force; brakes still work.
#include <cstddef>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"
#include "platform/vehicle/pedal_rules.h"
#include "platform/vehicle/vehicle_spec.h"

class btRaycastVehicle;

namespace bd::vehicle {

// Puts the build's wheels on a Bullet raycast vehicle (coordinate system 0, 1, 2) whose chassis is
// the build's, with springs and dampers per kilogram of `build.mass`; `weight` (N) bounds each
// suspension's force to twice it.
void addWheels(btRaycastVehicle& vehicle, const VehicleSpec& build, float weight);

struct WheelPose {
  glm::vec3 position{0.0f};                   // wheel centre, world
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // chassis rotation, then steer (about up), then spin (about the axle, +X)
};

class VehicleDynamics {
 public:
  // Makes a dynamic chassis body for `build`: the chassis box, its mass and centre of mass, never
  // sleeping. Returns kNoBody when the world refuses it.
  static phys::BodyId createChassis(phys::World& world, const VehicleSpec& build, const glm::vec3& position,
                                    const glm::quat& rotation, int layer = 0, std::uint64_t user = 0);

  // Drives the existing dynamic body `chassis` (its mass and centre of mass are set from `build`;
  // its colliders are left alone). The world must outlive the vehicle. A missing or non-dynamic
  // chassis gives an inert vehicle (valid() false) and a log line.
  VehicleDynamics(phys::World& world, phys::BodyId chassis, const VehicleSpec& build);
  ~VehicleDynamics();
  VehicleDynamics(const VehicleDynamics&) = delete;
  VehicleDynamics& operator=(const VehicleDynamics&) = delete;

  bool valid() const;
  phys::BodyId chassis() const { return m_chassis; }
  const VehicleSpec& build() const { return m_build; }

  // Applies engine, brake and steering for the coming step of `dt` seconds of game time.
  void step(const VehicleInput& input, float dt);

  void setEngineOn(bool on) { m_engineOn = on; }
  bool engineOn() const { return m_engineOn; }
  void setMaxSpeed(float kmh);
  float maxSpeed() const { return m_build.maxSpeed; }

  // While set the vehicle applies nothing and its chassis is kinematic (a path follower moves it).
  // Clearing it makes the chassis dynamic again, at rest.
  void setDrivenExternally(bool external);
  bool drivenExternally() const { return m_external; }

  // Forgets steering, wheel spin and revs (after the bus has been placed somewhere).
  void reset();

  float speedKmh() const;         // |chassis velocity| * 3.6
  float forwardSpeedKmh() const;  // signed along the chassis's +Z
  bool drivingForwards() const;   // not backing up: forward speed >= -0.5 km/h
  float engineRevs() const { return m_revs; }  // 0 (engine off) .. 1, for the engine sound
  float steerAngle() const { return m_steerAngle; }  // degrees of the steering wheels now

  std::size_t wheelCount() const;
  WheelPose wheelPose(std::size_t wheel) const;
  // The same in the chassis body's own frame (its origin and rotation), without reading the world.
  WheelPose wheelLocalPose(std::size_t wheel) const;
  bool wheelInContact(std::size_t wheel) const;
  bool anyWheelInContact() const;

  struct Impl;

 private:
  phys::World& m_world;
  phys::BodyId m_chassis;
  VehicleSpec m_build;
  std::unique_ptr<Impl> m_impl;
  bool m_engineOn = true;
  bool m_external = false;
  float m_steerAngle = 0.0f;
  float m_revs = 0.0f;
  std::vector<WheelCommand> m_commands;  // this step's, kept so a step allocates nothing
};

}  // namespace bd::vehicle
