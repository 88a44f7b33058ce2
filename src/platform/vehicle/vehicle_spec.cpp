// SPDX-License-Identifier: Apache-2.0
// The bus preset.
#include "platform/vehicle/vehicle_spec.h"

namespace bd::vehicle {

VehicleSpec busPreset() {
  VehicleSpec s;
  s.mass = 10000.0f;
  s.chassisHalfExtents = {1.25f, 1.2f, 6.0f};
  // Low in the body: engine, axles and floor carry most of a bus's weight.
  s.centreOfMass = {0.0f, -0.5f, 0.0f};
  s.maxSteerAngle = 38.0f;
  s.highSpeedSteerFactor = 0.3f;
  s.steeringSpeed = 80.0f;
  s.engineForce = 30000.0f;
  s.reverseForceFactor = 0.6f;
  s.brakeForce = 60000.0f;
  s.handbrakeForce = 30000.0f;
  s.maxSpeed = 110.0f;
  s.reverseMaxSpeed = 25.0f;
  s.rollInfluence = 0.1f;

  // Wheelbase 6.5 m; 1 m of ground clearance under the box at rest gives approach and departure
  // angles above 15 degrees, so ramps do not catch the bumpers.
  const float track = 1.0f, front = 3.5f, rear = -3.0f, top = -0.9f;
  for (float z : {front, rear}) {
    for (float x : {-track, track}) {
      WheelSpec w;
      w.connection = {x, top, z};
      w.radius = 0.5f;
      w.suspensionRestLength = 0.8f;
      w.stiffness = 250000.0f;  // about 10 cm of static compression under a quarter of 10 t
      w.damping = 20000.0f;     // about 0.4 of critical damping for a quarter of the mass
      w.frictionSlip = 1.5f;
      w.steers = z == front;
      w.driven = z == rear;
      w.braked = true;
      w.handbrake = z == rear;
      s.wheels.push_back(w);
    }
  }
  return s;
}

}  // namespace bd::vehicle
