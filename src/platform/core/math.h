#pragma once
// SPDX-License-Identifier: Apache-2.0
// Vectors, rotations and colours of the runtime. Angles in the game's data are degrees; rotations are
// quaternions built in the order yaw (Y), then pitch (X), then roll (Z), so that Euler angles read
// and written by game code match what a designer types into a scene file.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace bd {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  friend bool operator==(const Color&, const Color&) = default;
};

inline glm::vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Rotation from Euler angles in degrees (x = pitch, y = yaw, z = roll), applied Z, then X, then Y.
Quat quatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// Angle in degrees brought into [0, 360).
float wrap360(float degrees);
// Shortest signed difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);
// Moves angle a towards b along the shorter way by fraction t.
float lerpAngle(float a, float b, float t);
float clamp01(float v);
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
// Yaw in degrees of a direction on the ground plane (0 = +Z, 90 = +X).
float yawOf(const Vec3& direction);

inline Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }
inline Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }

}  // namespace bd
