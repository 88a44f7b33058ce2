#pragma once
// SPDX-License-Identifier: Apache-2.0
// The catch sheet over a road's ground: an invisible surface a little above the ground everywhere
// except along the road, so a bus that leaves the road (over a barrier, off an edge, past an end,
// off a jump to the side) meets it wherever it comes to rest on the ground, and a bus on the road
// never does. The road builder makes it a trigger; what it does when the bus meets it is the level's
// business.
//
// The sheet is cut out along a corridor that follows the centre line, gaps and lifts included, to
// `clearance` metres beyond the road's edges (past the barriers' outer faces), so a jump's flight
// and a bus pressed against a barrier stay clear of it. It lies `height` metres above the ground:
// above the underside of a bus standing on the ground on its wheels, below a barrier's top on a
// road laid a little above the ground. Road space, as the layout is.
#include "platform/render/mesh_builder.h"
#include "platform/road/road_plan.h"

namespace bd {

struct GroundCatchPlan {
  float groundY = -1.0f;    // the ground's height (road space)
  float height = 1.2f;      // metres above the ground
  float clearance = 2.0f;   // metres beyond the road's edge the corridor reaches
  float margin = 160.0f;    // metres beyond the road's bounds (as far as the ground goes)
  float cell = 1.0f;        // metres: the corridor's edge is traced on a grid this fine
};

// Triangles of the sheet, facing up; empty for a road with no samples.
MeshData layGroundCatch(const RoadLayout& layout, const GroundCatchPlan& plan);

}  // namespace bd
