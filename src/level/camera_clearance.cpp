#include "level/camera_clearance.h"

#include "platform/physics/components/physics_components.h"

#include <algorithm>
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

// A view from low down that the ground cuts off: the place over the ground where the view wanted
// to be, when the ground is found under it and nothing stands between it and the bus.
std::optional<Vec3> overTheGround(const Vec3& pivot, const Vec3& wanted, const CameraClearance& c) {
  const Vec3 above(wanted.x, std::max(pivot.y, wanted.y), wanted.z);
  auto floor = PhysicsSystem::get().raycast(above, Vec3(0, -1, 0), std::numeric_limits<float>::infinity(),
                                            c.obstacles, false, c.ignore);
  if (!floor || floor->normal.y < kFloorNormalY) return std::nullopt;
  const Vec3 lifted(wanted.x, floor->point.y + c.radius, wanted.z);
  if (!clearLine(pivot, lifted, c)) return std::nullopt;
  return lifted;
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
      // Pulled in by the ground, a low view would end up against the bus: keep its distance and
      // stand it on the ground instead, where that place can see the bus.
      if (hit->normal.y >= kFloorNormalY)
        if (auto lifted = overTheGround(pivot, wanted, c)) at = *lifted;
    }
  }
  // A camera pulled in along a shallow ray ends up skimming the road: stand it a radius above.
  const Vec3 down(0, -1, 0);
  if (auto floor = physics.raycast(at - down * c.radius, down, 2.0f * c.radius, c.obstacles, false, c.ignore))
    if (floor->normal.y >= kFloorNormalY) at.y = std::max(at.y, floor->point.y + c.radius);
  return at;
}

}  // namespace bd
