#pragma once
// SPDX-License-Identifier: Apache-2.0
// The road's own geometry from its laid-out centre line, one set of meshes per stretch of road
// (a stretch ends at a jump's lip, a gap or a lift): the driving surface, the jump ramps, the sides
// and underside, kerbs painted on the curves, barrier runs, walls across the road's two ends and
// behind each lift, and pillars under the stretches that run high above the ground.
#include "platform/road/mesh_parts.h"
#include "platform/road/road_plan.h"

#include <vector>

namespace bd {

struct RoadDimensions {
  float depth = 1.2f;          // metres the sides reach below the surface
  float kerbWidth = 0.8f;      // metres, painted inside the edge on curves
  float barrierHeight = 1.0f;  // metres above the surface
  float barrierWidth = 0.5f;   // metres, standing just outside the edge
  bool endWalls = true;        // a barrier across the road at its start and at its end
};

struct StretchMeshes {
  int first = 0, last = 0;  // sample indices
  MeshParts surface, ramp, sides, kerbs, barriers;
  // The solid parts as one collider each: what the bus drives on (surface, ramp, sides, walls) and
  // the barriers (kept apart so that touching them can cost health).
  MeshData solid, barrierSolid;
};

std::vector<StretchMeshes> buildRoadMeshes(const RoadLayout& layout, const RoadDimensions& dims);

// Pillars from `groundY` up to the underside wherever the road runs more than a metre above it,
// about every `spacing` metres. The solid copy is its collider.
void buildPillars(const RoadLayout& layout, const RoadDimensions& dims, float groundY, float spacing,
                  MeshParts& visual);

// Appends `part`'s triangles to `into` (positions and indices only: colliders need no more).
void appendTriangles(MeshData& into, const MeshData& part);

}  // namespace bd
