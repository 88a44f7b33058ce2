// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/pedal_rules.h"

#include <algorithm>
#include <cmath>

namespace bd::vehicle {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
// Below this speed (km/h) the vehicle counts as stopped for the pedal rules.
constexpr float kStoppedKmh = 1.0f;
// Drive force fades over this last fraction of the maximum speed.
constexpr float kCapBand = 0.05f;

float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clampSigned(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

// 1 below the band, 0 at and above the limit (km/h).
float speedCap(float speedKmh, float limitKmh) {
  if (!(limitKmh > 0.0f)) return 0.0f;
  return std::clamp((limitKmh - speedKmh) / (kCapBand * limitKmh), 0.0f, 1.0f);
}

}  // namespace

VehicleInput clampedInput(const VehicleInput& raw) {
  return {clamp01(raw.gas), clamp01(raw.brake), clampSigned(raw.steer), clamp01(raw.handbrake)};
}

void applyPedalRules(const VehicleSpec& build, const VehicleInput& in, float fwd, float speed, bool engineOn,
                     float dt, float& steerAngle, std::vector<WheelCommand>& out) {
  // Steering: full lock shrinks with speed, and the wheels turn at a limited rate.
  const float speedFrac = build.maxSpeed > 0.0f ? std::clamp(speed / build.maxSpeed, 0.0f, 1.0f) : 0.0f;
  const float lock = build.maxSteerAngle * (1.0f - (1.0f - clamp01(build.highSpeedSteerFactor)) * speedFrac);
  const float maxTurn = std::max(0.0f, build.steeringSpeed) * dt;
  steerAngle += std::clamp(in.steer * lock - steerAngle, -maxTurn, maxTurn);

  // A signed total drive force and a total brake force, in newtons.
  float drive = 0.0f, brake = 0.0f;
  const bool rollingBack = fwd < -kStoppedKmh;
  const bool rollingOn = fwd > kStoppedKmh;
  if (in.gas > 0.0f && in.brake > 0.0f) {
    brake = (rollingBack ? std::max(in.gas, in.brake) : in.brake) * build.brakeForce;
  } else if (in.gas > 0.0f) {
    if (rollingBack) brake = in.gas * build.brakeForce;
    else drive = in.gas * build.engineForce * speedCap(fwd, build.maxSpeed);
  } else if (in.brake > 0.0f) {
    if (rollingOn) brake = in.brake * build.brakeForce;
    else drive = -in.brake * build.engineForce * build.reverseForceFactor * speedCap(-fwd, build.reverseMaxSpeed);
  }
  if (!engineOn) drive = 0.0f;

  int driven = 0, braked = 0, handbraked = 0;
  for (const WheelSpec& w : build.wheels) {
    driven += w.driven;
    braked += w.braked;
    handbraked += w.handbrake;
  }
  out.resize(build.wheels.size());
  for (std::size_t i = 0; i < build.wheels.size(); ++i) {
    const WheelSpec& w = build.wheels[i];
    const bool hand = w.handbrake && in.handbrake > 0.0f;
    const float engine = (w.driven && !hand && driven > 0) ? drive / float(driven) : 0.0f;
    float stop = (w.braked && braked > 0) ? brake / float(braked) : 0.0f;
    if (hand && handbraked > 0) stop += in.handbrake * build.handbrakeForce / float(handbraked);
    out[i].steer = w.steers ? steerAngle * w.steerFactor * kDegToRad : 0.0f;
    out[i].engine = engine;
    out[i].brake = stop * dt;
  }
}

}  // namespace bd::vehicle
