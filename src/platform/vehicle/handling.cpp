// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/handling.h"

#include <algorithm>
#include <cmath>

namespace bd::vehicle {

namespace {
constexpr float kBaseSpeedKmh = 60.0f;       // a bus with an empty speed bar
constexpr float kKmhPerSpeedPoint = 1.0f;
constexpr float kPowerPointsPerMs2 = 15.0f;  // power points for 1 m/s^2 of push
constexpr float kBaseBrakeMs2 = 3.0f;        // an empty reservoir still brakes like this
constexpr float kChargePointsPerMs2 = 25.0f;

float bar(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

Handling handlingFromBars(const Bars& bars, float massKg) {
  const float mass = std::isfinite(massKg) && massKg > 0.0f ? massKg : 0.0f;
  Handling h;
  h.maxSpeedKmh = kBaseSpeedKmh + kKmhPerSpeedPoint * bar(bars.speed);
  h.engineForce = mass * bar(bars.power) / kPowerPointsPerMs2;
  h.brakeForce = mass * (kBaseBrakeMs2 + bar(bars.chargeCapacity) / kChargePointsPerMs2);
  return h;
}

}  // namespace bd::vehicle
