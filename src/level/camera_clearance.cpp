// SPDX-License-Identifier: Apache-2.0
#include "level/camera_clearance.h"

#include "platform/physics/components/physics_components.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace bd {

namespace {

constexpr float kTiny = 1e-4f;
// A surface this steep or flatter counts as a floor the camera may stand above.
constexpr float kFloorNormalY = 0.5f;

}  // namespace

namespace {

// Nothing solid on the straight line from `a` to `b` (short of the last radius).
bool clearLine(const Vec3& a, const Vec3& b, const CameraClearance& c) {
  const Vec3 d = b - a;
  const float length = glm::length(d);
  if (length <= kTiny) return true;
  auto hit = PhysicsSystem::get().raycast(a, d / length, length, c.obstacles, false, c.ignore);
  return !hit || hit->distance >= length - c.radius;
}

// A view from low down that the ground cuts off: the same distance from the pivot, swung up in
// steps of elevation until the line to the pivot is clear (over the road, a kerb or a barrier).
std::optional<Vec3> swungUp(const Vec3& pivot, const Vec3& wanted, const CameraClearance& c) {
  const Vec3 off = wanted - pivot;
  const float distance = glm::length(off);
  const float across = std::hypot(off.x, off.z);
  if (across <= kTiny) return std::nullopt;
  const float dx = off.x / across, dz = off.z / across;
  constexpr float kStep = 5.0f * kDegToRad, kHighest = 75.0f * kDegToRad;
  for (float e = std::atan2(off.y, across) + kStep; e <= kHighest; e += kStep) {
    const Vec3 at = pivot + Vec3(dx * std::cos(e), std::sin(e), dz * std::cos(e)) * distance;
    if (clearLine(pivot, at, c)) return at;
  }
  return std::nullopt;
}

}  // namespace

Vec3 clearCameraPosition(const Vec3& pivot, const Vec3& wanted, const CameraClearance& c) {
  PhysicsSystem& physics = PhysicsSystem::get();
  Vec3 at = wanted;
  const Vec3 toWanted = wanted - pivot;
  const float distance = glm::length(toWanted);
  if (distance > kTiny) {
    const Vec3 dir = toWanted / distance;
    // Looking a radius past the wanted place keeps the near plane out of a wall just behind it.
    if (auto hit = physics.raycast(pivot, dir, distance + c.radius, c.obstacles, false, c.ignore)) {
      at = pivot + dir * std::max(0.0f, hit->distance - c.radius);
      // Pulled in by the ground, a low view would end up against the bus: it keeps its distance
      // and rises over the ground instead, where it can see the bus from there.
      if (hit->normal.y >= kFloorNormalY)
        if (auto higher = swungUp(pivot, wanted, c)) at = *higher;
    }
  }
  // A camera pulled in along a shallow ray ends up skimming the road: stand it a radius above.
  const Vec3 down(0, -1, 0);
  if (auto floor = physics.raycast(at - down * c.radius, down, 2.0f * c.radius, c.obstacles, false, c.ignore))
    if (floor->normal.y >= kFloorNormalY) at.y = std::max(at.y, floor->point.y + c.radius);
  return at;
}

}  // namespace bd
