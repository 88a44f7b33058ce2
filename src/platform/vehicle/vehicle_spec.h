#pragma once
// SPDX-License-Identifier: Apache-2.0
// The description of a raycast vehicle as data: chassis, wheels, engine, brakes and steering. Scene
// files fill these records; busPreset() is a 12 m, 10 t city bus tuned for the game's levels.
#include <vector>

#include <glm/glm.hpp>

namespace bd::vehicle {

struct WheelSpec {
  // Top of the suspension in the chassis body's local frame (metres); the wheel hangs below it
  // along the chassis's -Y.
  glm::vec3 connection{0.0f};
  float radius = 0.5f;                 // metres
  float suspensionRestLength = 0.5f;   // metres from the connection to the wheel centre, unloaded
  float stiffness = 250000.0f;         // N/m of suspension compression, this wheel
  float damping = 20000.0f;            // N*s/m of suspension speed, this wheel
  float frictionSlip = 1.5f;           // tyre grip: the most traction is this times the wheel's load
  bool steers = false;
  float steerFactor = 1.0f;            // of the steering angle this wheel turns (negative: the other way)
  bool driven = false;
  bool braked = true;
  bool handbrake = false;
};

struct VehicleSpec {
  float mass = 10000.0f;  // kg, chassis with everything on it
  glm::vec3 chassisHalfExtents{1.25f, 1.2f, 6.0f};  // metres; the chassis box is centred on the origin
  glm::vec3 centreOfMass{0.0f, -0.5f, 0.0f};         // chassis-local, metres
  std::vector<WheelSpec> wheels;

  float maxSteerAngle = 38.0f;       // degrees of the steering wheels at full lock, at rest
  float highSpeedSteerFactor = 0.3f; // fraction of full lock left at maximum speed (linear between)
  float steeringSpeed = 80.0f;       // degrees per second the steering wheels turn towards the input
  float engineForce = 30000.0f;      // N at full gas, shared by the driven wheels
  float reverseForceFactor = 0.6f;   // fraction of engineForce when backing up
  float brakeForce = 60000.0f;       // N at full brake, shared by the braked wheels
  float handbrakeForce = 30000.0f;   // N at full handbrake, shared by the handbrake wheels
  float maxSpeed = 110.0f;           // km/h; no drive force above it
  float reverseMaxSpeed = 25.0f;     // km/h backing up
  // Side-grip forces act this fraction of the way from the centre of mass down to the road, so the
  // tall body leans little and does not tip in turns (0 = through the centre of mass).
  float rollInfluence = 0.1f;
};

// A two-axle city bus: 12 m long, 2.5 m wide, 10 t, front wheels steer, rear wheels drive.
// On flat ground with the game's normal drag (0.05) it reaches 100 km/h in about 13 s, stops from
// 60 km/h in under 3 s, turns on a radius of about 10 m at walking pace and climbs a 15 degree ramp.
VehicleSpec busPreset();

}  // namespace bd::vehicle
