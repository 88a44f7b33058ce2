#pragma once
// SPDX-License-Identifier: Apache-2.0
// The pedal and steering rules of a raycast vehicle (see vehicle_dynamics.h for what each pedal
// does), apart from any world: from the inputs and how fast the vehicle goes, each wheel's steering
// angle, drive force and brake impulse for the coming step. VehicleDynamics applies them to its
// wheels; the benchmarks' bare physics copy applies the same rules to Bullet's own vehicle.
#include <vector>

#include "platform/vehicle/vehicle_spec.h"

namespace bd::vehicle {

struct VehicleInput {
  float gas = 0.0f;        // 0..1
  float brake = 0.0f;      // 0..1
  float steer = 0.0f;      // -1..1
  float handbrake = 0.0f;  // 0..1
};

struct WheelCommand {
  float steer = 0.0f;   // radians, +X side
  float engine = 0.0f;  // N of drive force
  float brake = 0.0f;   // N*s: Bullet's brake, the most rolling-friction impulse of the step
};

// Inputs out of range are clamped (not finite: 0).
VehicleInput clampedInput(const VehicleInput& raw);

// `steerAngle` (degrees of the steering wheels) moves towards the input at the build's steering
// speed; `out` gets one command per wheel of `build`. Speeds in km/h, forward signed.
void applyPedalRules(const VehicleSpec& build, const VehicleInput& in, float forwardKmh, float speedKmh,
                     bool engineOn, float dt, float& steerAngle, std::vector<WheelCommand>& out);

}  // namespace bd::vehicle
