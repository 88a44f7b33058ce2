#include "level/camera_clearance.h"

#include "platform/physics/components/physics_components.h"

#include <algorithm>

namespace bd {

namespace {

constexpr float kTiny = 1e-4f;
// A surface this steep or flatter counts as a floor the camera may stand above.
constexpr float kFloorNormalY = 0.5f;

}  // namespace

Vec3 clearCameraPosition(const Vec3& pivot, const Vec3& wanted, const CameraClearance& c) {
  PhysicsSystem& physics = PhysicsSystem::get();
  Vec3 at = wanted;
  const Vec3 toWanted = wanted - pivot;
  const float distance = glm::length(toWanted);
  if (distance > kTiny) {
    const Vec3 dir = toWanted / distance;
    // Looking a radius past the wanted place keeps the near plane out of a wall just behind it.
    if (auto hit = physics.raycast(pivot, dir, distance + c.radius, c.obstacles, false, c.ignore))
      at = pivot + dir * std::max(0.0f, hit->distance - c.radius);
  }
  // A camera pulled in along a shallow ray ends up skimming the road: stand it a radius above.
  const Vec3 down(0, -1, 0);
  if (auto floor = physics.raycast(at - down * c.radius, down, 2.0f * c.radius, c.obstacles, false, c.ignore))
    if (floor->normal.y >= kFloorNormalY) at.y = std::max(at.y, floor->point.y + c.radius);
  return at;
}

}  // namespace bd
