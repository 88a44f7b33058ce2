// SPDX-License-Identifier: Apache-2.0
#include "platform/core/math.h"

#include <algorithm>

namespace bd {

// Converts between Euler angles in degrees and quaternions, and keeps angles within one turn. Both
// directions assume the same yaw, pitch, roll order, so angles read back rebuild the same
// rotation, though perhaps as a different triple: pitch comes from an arcsine and stays within 90
// degrees of level. Angle results pass through wrap360, which turns NaN and infinity into 0.
Quat quatFromEuler(const Vec3& d) {
  const Quat qy = glm::angleAxis(d.y * kDegToRad, Vec3(0, 1, 0));
  const Quat qx = glm::angleAxis(d.x * kDegToRad, Vec3(1, 0, 0));
  const Quat qz = glm::angleAxis(d.z * kDegToRad, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

float wrap360(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float r = std::fmod(degrees, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -1e-9 rounds to exactly 360 in the addition above; this brings it to
  // 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vec3 eulerFromQuat(const Quat& qIn) {
  const Quat q = glm::normalize(qIn);
  // Matrix of R = Ry * Rx * Rz; m[col][row] in glm.
  const glm::mat3 m = glm::mat3_cast(q);
  const float r12 = m[2][1];  // row 1, col 2 = -sin(x)
  float x, y, z;
  // Rounding can push the value just past 1, where asin gives NaN.
  const float sx = std::clamp(-r12, -1.0f, 1.0f);
  x = std::asin(sx);
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the turn into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {wrap360(x * kRadToDeg), wrap360(y * kRadToDeg), wrap360(z * kRadToDeg)};
}

float deltaAngle(float a, float b) {
  float d = wrap360(b - a);
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forward);
  Vec3 r = glm::cross(up, f);
  // `forward` is parallel to `up`, so the cross product has no direction; X stands in.
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float yawOf(const Vec3& d) { return wrap360(std::atan2(d.x, d.z) * kRadToDeg); }

}  // namespace bd
