#pragma once
// SPDX-License-Identifier: Apache-2.0
// Scenery grown around a laid-out road, merged into one mesh per material and per stretch of a few
// hundred metres of road (so a level's dressing costs a handful of draws, and what is out of view
// or far from the shadows is left out): buildings with rows of windows, trees, street lamps with
// the pools of light under them, planets and drifting rocks, far mountains, clouds and floating
// islands; and the ground under the road with a canyon wherever the road jumps a gap. Buildings,
// trees and lamps are drawn from atlases (see generated_art.h): one material each, the windows,
// bark and lamp heads painted in.
//
// Every kind is seeded, so the same road always grows the same scenery. Nothing is put on the
// road: a candidate too close to any part of the centre line is dropped.
#include "platform/road/mesh_parts.h"
#include "platform/road/road_plan.h"

#include <vector>

namespace bd {

enum class SceneryKind {
  Buildings,  // blocks beside the road; parts: the walls with their windows (a facade atlas)
  Trees,      // parts: the trees (a leaves-and-bark atlas)
  Lamps,      // street lamps on the road's edges; parts: the lamps (a post-and-head atlas)
  Pools,      // the pools of light the same lamps throw on the road (lamps and pools of the same
              // spacing, side and stretch of road stand together); parts: the pools
  Planets,    // spheres high around the road; parts: one per look, chosen at random
  Rocks,      // lumps drifting beside and below the road; parts: one per look
  Mountains,  // far peaks in a ring round the road; parts: rock, snow caps
  Clouds,     // flat puffs around and below the road; parts: one per look
  Islands,    // floating islands below the road; parts: rock, grass tops, trees
};

// One kind of scenery and where it grows. Along-road kinds (buildings, trees, lamps, rocks) are
// placed every `spacing` metres between the stations `from` and `to` (0: the end) on `side`,
// `offset` to `offset + spread` metres beyond the road's edge; area kinds (planets, mountains,
// clouds, islands) place `count` items `offset` to `offset + spread` metres out from the road's
// bounds, around `height` metres above the road's start.
struct SceneryPlan {
  SceneryKind kind = SceneryKind::Trees;
  float from = 0.0f, to = 0.0f;
  float spacing = 30.0f;
  int count = 10;
  RoadSide side = RoadSide::Both;
  float offset = 8.0f;
  float spread = 12.0f;
  float height = 0.0f;
  float scale = 1.0f;
  int looks = 1;     // planets, rocks, clouds: how many looks to choose from
  int seed = 1;
};

// Along-road scenery is cut into chunks of this many metres of road.
inline constexpr float kSceneryChunkMetres = 400.0f;

struct SceneryMeshes {
  // chunks[c][k]: part k (in the order listed above) of the scenery in chunk c.
  std::vector<std::vector<MeshParts>> chunks;
  MeshData solid;  // what stands on the ground and can be hit (walls, trunks, posts)
};

// `groundY` is the height buildings and trees stand at (road space).
SceneryMeshes growScenery(const RoadLayout& layout, const SceneryPlan& plan, float groundY);
int sceneryPartCount(SceneryKind kind);

struct GroundPlan {
  float y = -1.0f;          // road space
  float margin = 160.0f;    // metres beyond the road's bounds
  float tile = 20.0f;       // metres
  float canyonDepth = 30.0f;
};

struct GroundMeshes {
  MeshParts ground;  // the tiles (also their collider)
  MeshParts canyon;  // canyon floors and walls under the gaps (no collider: the fail zone is above)
};

GroundMeshes growGround(const RoadLayout& layout, const GroundPlan& plan);

}  // namespace bd
