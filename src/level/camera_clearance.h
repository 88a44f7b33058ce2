#pragma once
// SPDX-License-Identifier: Apache-2.0
// Keeps a camera out of walls and the ground: a ray from a pivot inside the bus toward where the
// view wants the camera stops at the first solid surface, and the camera is put in front of it
// with room for its near plane. The bus itself (its body) is not an obstacle, so the passenger
// view inside it stays where it is.
#include "platform/core/layer_mask.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace bd {

struct CameraClearance {
  float radius = 0.35f;  // metres kept between the camera and any surface
  LayerMask obstacles = LayerMask::everything();
  phys::BodyId ignore = phys::kNoBody;  // the bus being viewed
};

// Where the camera may stand on the way from `pivot` to `wanted`: `wanted` itself when nothing
// solid is in between, otherwise `radius` short of the first surface the ray meets, except that a
// view the ground cuts off keeps its distance and swings up until it sees the pivot. The result
// is then lifted to stand `radius` above a floor it would otherwise touch.
Vec3 clearCameraPosition(const Vec3& pivot, const Vec3& wanted, const CameraClearance& clearance);

}  // namespace bd
