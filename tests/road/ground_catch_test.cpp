// SPDX-License-Identifier: Apache-2.0
// The catch sheet over a road's ground: it covers the ground beside the road, past its ends and
// beside its gaps, and never the road, its barriers or a jump's flight path, whatever the plan.
#include "platform/road/ground_catch.h"
#include "platform/road/road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace bd {
namespace {

RoadPiece piece(PieceKind kind, float length, float angle = 0, float radius = 40, float height = 0, float gap = 0) {
  RoadPiece p;
  p.kind = kind;
  p.length = length;
  p.angle = angle;
  p.radius = radius;
  p.height = height;
  p.gap = gap;
  return p;
}

// 100 m straight, a right-hand quarter turn, a jump over a 40 m gap, 80 m on: 12 m wide.
RoadLayout sampleRoad() {
  return layOutRoad({piece(PieceKind::Straight, 100), piece(PieceKind::Curve, 0, 90, 30), piece(PieceKind::Straight, 40),
                     piece(PieceKind::Ramp, 14, 0, 40, 3, 40), piece(PieceKind::Straight, 80)},
                    RoadShape{12.0f, RoadSide::Both});
}

// Whether a point of the ground plan lies under the sheet (its quads are squares on the grid).
bool covered(const MeshData& m, float x, float z) {
  for (std::size_t i = 0; i + 3 < m.positions.size(); i += 4) {
    const Vec3 a = m.positions[i], c = m.positions[i + 2];
    if (x >= std::min(a.x, c.x) && x <= std::max(a.x, c.x) && z >= std::min(a.z, c.z) && z <= std::max(a.z, c.z))
      return true;
  }
  return false;
}

TEST(GroundCatch, CoversTheGroundBesideTheRoadAndNeverTheRoad) {
  const RoadLayout road = sampleRoad();
  GroundCatchPlan plan;
  plan.groundY = -0.3f;
  plan.clearance = 2.0f;  // past a 0.5 m barrier, 1.5 m of room
  plan.margin = 60.0f;
  const MeshData sheet = layGroundCatch(road, plan);
  ASSERT_TRUE(sheet.valid());
  for (const Vec3& p : sheet.positions) ASSERT_FLOAT_EQ(p.y, 0.9f);

  const JumpPlan& jump = road.jumps.at(0);
  const RoadSample mid = road.sampleAt((jump.lip.s + jump.landing.s) * 0.5f);  // over the gap
  const RoadSample end = road.samples.back();
  const RoadSample bend = road.sampleAt(100.0f + 30.0f * 3.14159f * 0.25f);  // half-way round the turn
  struct Case {
    const char* where;
    Vec3 point;
    bool under;
  } cases[] = {
      {"the centre line", road.sampleAt(50).position, false},
      {"the left edge", road.sampleAt(50).at(-6.0f), false},
      {"just inside the clearance", road.sampleAt(50).at(-7.95f), false},
      {"the outside of the turn, within the clearance", bend.at(-7.9f), false},
      {"the inside of the turn, within the clearance", bend.at(7.9f), false},
      {"over the gap, where the flight goes", mid.position, false},
      {"beside the gap, within the clearance", mid.at(7.5f), false},
      {"just past the end wall", end.position + end.flatForward() * 1.0f, false},
      {"the grass left of the straight", road.sampleAt(50).at(-10.0f), true},
      {"the grass right of the straight", road.sampleAt(50).at(25.0f), true},
      {"the outside of the turn", bend.at(-11.0f), true},
      {"beside the gap", mid.at(12.0f), true},
      {"past the end", end.position + end.flatForward() * 12.0f, true},
      {"before the start", road.samples.front().position - Vec3(0, 0, 12), true},
      {"beyond the ground's margin", road.sampleAt(50).at(-75.0f), false},
  };
  for (const Case& c : cases) EXPECT_EQ(covered(sheet, c.point.x, c.point.z), c.under) << c.where;
}

TEST(GroundCatch, NonsensePlansGiveABoundedSheetOrNone) {
  const RoadLayout road = sampleRoad();
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    GroundCatchPlan plan;
  } cases[] = {
      {"not-a-number everywhere", {nan, nan, nan, nan, nan}},
      {"endless margin and a zero cell", {0.0f, 1.2f, 2.0f, inf, 0.0f}},
      {"a huge margin", {0.0f, 1.2f, 2.0f, 1e9f, 1.0f}},
      {"a negative clearance", {0.0f, 1.2f, -50.0f, 20.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const MeshData sheet = layGroundCatch(road, c.plan);
    EXPECT_TRUE(sheet.valid()) << c.what;
    EXPECT_LT(sheet.triangleCount(), 200000u) << c.what;
    for (const Vec3& p : sheet.positions) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.what;
  }
  EXPECT_TRUE(layGroundCatch(RoadLayout{}, GroundCatchPlan{}).positions.empty());
}

}  // namespace
}  // namespace bd
