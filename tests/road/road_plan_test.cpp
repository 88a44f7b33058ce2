// SPDX-License-Identifier: Apache-2.0
// The road as laid out from its pieces: where the centre line goes, where it has a surface, the
// meshes it makes and the route the autopilot is given along it.
#include "platform/road/road.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace bd {
namespace {

// Builds short roads from a few pieces and compares what the road code makes of them with figures
// worked out by hand. The small makers fill in one RoadPiece each and leave its other fields at
// their defaults; layOut turns a list of pieces into a RoadLayout, which the mesh, route and
// scenery tests hand on to the builder they check. A road starts at the origin heading along +z,
// with +x to its right, and the distance s also counts gaps and lifts, so expected places can be
// added up from the piece lengths.
RoadPiece straight(float length, float climb = 0) {
  RoadPiece p;
  p.kind = PieceKind::Straight;
  p.length = length;
  p.climb = climb;
  return p;
}
RoadPiece curve(float angle, float radius, float bank = 0) {
  RoadPiece p;
  p.kind = PieceKind::Curve;
  p.angle = angle;
  p.radius = radius;
  p.bank = bank;
  return p;
}
RoadPiece ramp(float length, float height, float gap, float climb = 0) {
  RoadPiece p;
  p.kind = PieceKind::Ramp;
  p.length = length;
  p.height = height;
  p.gap = gap;
  p.climb = climb;
  return p;
}
RoadPiece lift(float length, float climb) {
  RoadPiece p;
  p.kind = PieceKind::Lift;
  p.length = length;
  p.climb = climb;
  return p;
}
// The tests use ahead as metres from the end of the pieces before the marker, negative for back
// along the road, and offset as metres to the right.
RoadPiece marker(PieceKind kind, float ahead = 0, float offset = 0, float length = 0) {
  RoadPiece p;
  p.kind = kind;
  p.ahead = ahead;
  p.offset = offset;
  p.length = length;
  return p;
}

RoadLayout layOut(const std::vector<RoadPiece>& pieces) { return layOutRoad(pieces, RoadShape{}); }

// The tolerance holds for each axis on its own, so a failure shows which axis is off.
void expectNear(const Vec3& a, const Vec3& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(RoadLayout, PiecesEndWhereADesignerExpects) {
  struct Case {
    const char* name;
    std::vector<RoadPiece> pieces;
    Vec3 end;
    float yaw;
    float length;
  };
  const float pi = 3.14159265f;
  // Take the right turn: its centre lies 40 m to the right of the start, so the quarter circle
  // ends at (40, 0, 40) after 40 * pi / 2 = 62.8 m. Length is measured on the level, so a climb of
  // 12 m over 80 m still counts 80, and a jump counts its gap: 14 + 40 = 54. The ramp's height
  // raises the lip only; the landing's height comes from the climb, here -2.
  const std::vector<Case> cases = {
      {"a straight", {straight(100)}, {0, 0, 100}, 0, 100},
      {"a right turn", {curve(90, 40)}, {40, 0, 40}, 90, 40 * pi / 2},
      {"a left turn", {curve(-90, 40)}, {-40, 0, 40}, 270, 40 * pi / 2},
      {"an S-bend", {curve(90, 30), curve(-90, 30)}, {60, 0, 60}, 0, 30 * pi},
      {"a hairpin", {curve(180, 25)}, {50, 0, 0}, 180, 25 * pi},
      {"a climb", {straight(80, 12)}, {0, 12, 80}, 0, 80},
      {"a jump landing lower", {ramp(14, 3, 40, -2)}, {0, -2, 54}, 0, 54},
      {"a lift", {straight(20), lift(18, 8), straight(10)}, {0, 8, 48}, 0, 48},
  };
  for (const Case& c : cases) {
    const RoadLayout l = layOut(c.pieces);
    // back() on an empty vector is undefined, so a road without samples has to end the test here.
    ASSERT_FALSE(l.samples.empty()) << c.name;
    expectNear(l.samples.back().position, c.end, 0.05f, c.name);
    EXPECT_NEAR(deltaAngle(l.samples.back().yaw, c.yaw), 0, 0.01f) << c.name;
    EXPECT_NEAR(l.length(), c.length, 0.05f) << c.name;
  }
}

TEST(RoadLayout, NonsenseValuesMakeABoundedRoad) {
  RoadPiece endless = straight(1e30f);
  RoadPiece spin = curve(1e9f, 0);
  RoadPiece wild = straight(10, std::numeric_limits<float>::quiet_NaN());
  wild.width = -3;
  std::vector<RoadPiece> many(100000, straight(5000));
  // The odd pieces go in front, since the 500,000 km of straights behind them run into the sample
  // limit and a piece at the back would not be laid.
  many.insert(many.begin(), {endless, spin, wild});
  const RoadLayout l = layOut(many);
  EXPECT_LE(l.samples.size(), 202000u) << "no more pieces once 200,000 samples are laid";
  for (const RoadSample& x : l.samples) {
    // Each piece starts where the last one ended, so a NaN climb let through once would spread to
    // the positions after it.
    ASSERT_TRUE(std::isfinite(x.position.x) && std::isfinite(x.position.y) && std::isfinite(x.position.z)) << x.s;
    ASSERT_GT(x.width, 0.5f);
  }
  // The endless straight was read as a long one, the spin as two turns on the tightest radius.
  EXPECT_NEAR(l.sampleAt(5000).position.z, 5000, 0.1f);
}

TEST(RoadLayout, ClimbsMeetTheLevelRoadWithoutAKink) {
  const RoadLayout l = layOut({straight(50), straight(100, 10), straight(50)});
  float steepest = 0;
  for (const RoadSample& x : l.samples) {
    // The level check reaches half a metre into the climb at both ends. An eased climb is still
    // below 0.2 degrees there, while an even one would already stand at 5.7 degrees, the angle of
    // a gradient of 0.1.
    if (x.s < 50.5f || x.s > 149.5f) {
      EXPECT_NEAR(x.pitch, 0, 0.6f) << "at " << x.s;
    }
    steepest = std::max(steepest, x.pitch);
  }
  // The eased climb is steepest in its middle: pi/2 times the average gradient.
  EXPECT_NEAR(std::tan(steepest * kDegToRad), 0.1f * 3.14159f / 2, 0.01f);
}

TEST(RoadLayout, CurvesLeanInwardsMostAtTheirMiddle) {
  // Both turns ask for the same bank of 8; the sign in the samples comes from the direction of the
  // turn, positive when the right edge is the lower one.
  for (float angle : {90.0f, -90.0f}) {
    const RoadLayout l = layOut({curve(angle, 50, 8)});
    const RoadSample mid = l.sampleAt(l.length() / 2);
    EXPECT_NEAR(mid.bank, angle > 0 ? 8 : -8, 0.1f);
    // The inside edge is the lower one.
    const float inner = mid.at(angle > 0 ? 6.0f : -6.0f).y, outer = mid.at(angle > 0 ? -6.0f : 6.0f).y;
    EXPECT_LT(inner, outer);
    // Level again at the end, so that the next piece joins without a twist.
    EXPECT_NEAR(l.samples.back().bank, 0, 0.01f);
  }
}

TEST(RoadLayout, GapsAndLiftsSplitTheRoadIntoStretches) {
  // Along s the lip is at 50 + 14 = 64, the landing at 64 + 40 = 104, the lift's foot at 104 + 60
  // = 164 and its top at 182.
  const RoadLayout l = layOut({straight(50), ramp(14, 3, 40), straight(60), lift(18, 8), straight(30)});
  const auto runs = l.stretches();
  ASSERT_EQ(runs.size(), 3u);
  const auto& xs = l.samples;
  // A stretch is a pair of sample indices, and second is its last sample, not one past it.
  EXPECT_NEAR(xs[static_cast<std::size_t>(runs[0].second)].s, 64, 0.01f) << "the first ends at the jump's lip";
  EXPECT_NEAR(xs[static_cast<std::size_t>(runs[1].first)].s, 104, 0.01f) << "the second starts at the landing";
  EXPECT_NEAR(xs[static_cast<std::size_t>(runs[1].second)].s, 164, 0.01f) << "and ends at the lift";
  EXPECT_NEAR(xs[static_cast<std::size_t>(runs[2].first)].position.y, 8, 0.01f) << "the third starts at the top";
  ASSERT_EQ(l.jumps.size(), 1u);
  EXPECT_NEAR(l.jumps[0].lip.position.y, 3, 0.01f);
  EXPECT_NEAR(l.jumps[0].landing.s, 104, 0.01f);
  ASSERT_EQ(l.lifts.size(), 1u);
  EXPECT_NEAR(l.lifts[0].foot.s, 164, 0.01f);
}

TEST(RoadLayout, MarkersTakeNoRoadAndLandWhereTheySay) {
  RoadPiece bay = marker(PieceKind::Parking);
  RoadPiece sign = marker(PieceKind::Place, -10, 8);
  RoadPiece zone = marker(PieceKind::Zone, 0, 0, 40);
  // Markers count as pieces here: the sign is number 1, the zone 2, the curve 3 and the bay 4,
  // which are the numbers placementOf is given below.
  const RoadLayout l = layOut({straight(100), sign, zone, curve(90, 40), bay});
  // The zone's own 40 m must not add to the road.
  EXPECT_NEAR(l.length(), 100 + 40 * 3.14159f / 2, 0.05f);
  ASSERT_EQ(l.placements.size(), 3u);
  expectNear(l.placementOf(1)->position, {8, 0, 90}, 0.01f, "the sign: 10 m back, 8 m to the right");
  const Placement* z = l.placementOf(2);
  // 40 m along a circle of 40 m radius is an angle of 1 radian, so the chord is 2 * 40 * sin(0.5)
  // = 38.4 m. The zone starts where the straight ends and so reaches into a piece listed after it.
  EXPECT_NEAR(z->length, 2 * 40 * std::sin(0.5f), 0.05f) << "the zone spans the chord of 40 m of the turn";
  const Placement* p = l.placementOf(4);
  expectNear(p->position, {40, 0, 140}, 0.1f, "the bay at the end of the turn");
  EXPECT_NEAR(p->yaw, 90, 0.01f);
}

TEST(RoadLayout, BarrierRunsFollowTheSwitches) {
  RoadPiece leftOnly = marker(PieceKind::Barriers);
  leftOnly.side = RoadSide::Left;
  RoadPiece none = marker(PieceKind::Barriers);
  none.side = RoadSide::None;
  const RoadLayout l = layOut({straight(20), leftOnly, straight(20), none, straight(20)});
  for (const RoadSample& x : l.samples) {
    if (x.s < 1) continue;
    // The switches lie at s = 20 and s = 40. Before the first one both barriers stand, and a
    // sample right at a switch still has the barriers of the road behind it, hence <= and not <.
    const bool left = x.s <= 40, right = x.s <= 20;
    EXPECT_EQ(x.leftBarrier, left) << x.s;
    EXPECT_EQ(x.rightBarrier, right) << x.s;
  }
}

// Every edge of a closed solid is shared by exactly two triangles, walked in opposite directions.
std::string openEdges(const MeshData& m) {
  std::map<std::tuple<long, long, long, long, long, long>, int> edges;
  // Corners are matched by place, rounded to whole centimetres, and not by index, so vertices that
  // share a place but have separate entries in the mesh still close an edge.
  auto key = [](const Vec3& v) { return std::make_tuple(std::lround(v.x * 100), std::lround(v.y * 100), std::lround(v.z * 100)); };
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const auto a = key(m.positions[m.indices[t + static_cast<std::size_t>(e)]]);
      const auto b = key(m.positions[m.indices[t + static_cast<std::size_t>((e + 1) % 3)]]);
      // Edges are counted by direction, so one shared by two triangles of matching winding appears
      // once each way.
      edges[std::tuple_cat(a, b)] += 1;
    }
  for (const auto& [k, n] : edges) {
    const auto back = std::make_tuple(std::get<3>(k), std::get<4>(k), std::get<5>(k), std::get<0>(k), std::get<1>(k), std::get<2>(k));
    auto it = edges.find(back);
    // A count above one means that two triangles walk the edge the same way; a missing way back
    // means a hole. The place in the message is in centimetres.
    if (n != 1 || it == edges.end() || it->second != 1)
      return "edge from (" + std::to_string(std::get<0>(k)) + "," + std::to_string(std::get<1>(k)) + "," +
             std::to_string(std::get<2>(k)) + ")";
  }
  return "";
}

TEST(RoadMeshes, EachStretchIsAClosedSolidFacingOutwards) {
  RoadDimensions dims;
  dims.endWalls = false;
  // One gap makes two stretches: the first holds the curve and the ramp, the second only the
  // straight after the landing.
  const RoadLayout l = layOut({straight(30), curve(60, 30, 5), ramp(10, 2, 20), straight(30, 4)});
  const auto stretches = buildRoadMeshes(l, dims);
  ASSERT_EQ(stretches.size(), 2u);
  for (const StretchMeshes& m : stretches) {
    EXPECT_EQ(openEdges(m.solid), "") << "stretch from sample " << m.first;
    // Every face of the surface looks up.
    const MeshData& top = m.surface.data();
    for (std::size_t t = 0; t + 2 < top.indices.size(); t += 3) {
      const Vec3 a = top.positions[top.indices[t]], b = top.positions[top.indices[t + 1]], c = top.positions[top.indices[t + 2]];
      // The sign depends on the order of the corners, so this checks the winding too, and a
      // triangle without area fails as well.
      EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << t / 3;
    }
  }
  EXPECT_FALSE(stretches[0].ramp.empty());
  EXPECT_FALSE(stretches[0].kerbs.empty()) << "the curve has kerbs";
  EXPECT_TRUE(stretches[1].kerbs.empty());
}

TEST(RoadMeshes, BarriersStandOutsideTheEdgeAndWallsCloseTheEnds) {
  RoadDimensions dims;
  const RoadLayout l = layOut({straight(40)});
  const auto stretches = buildRoadMeshes(l, dims);
  ASSERT_EQ(stretches.size(), 1u);
  const MeshData& b = stretches[0].barrierSolid;
  ASSERT_FALSE(b.positions.empty());
  float nearestSide = 1e9f, lowestZ = 1e9f, highestZ = -1e9f;
  for (const Vec3& p : b.positions) {
    // The end walls stand across the lane, so corners within 1 m of either end are left out.
    // Between them the nearest corner must be 6 m from the centre line, half the width of the
    // road.
    if (p.z > 1 && p.z < 39) nearestSide = std::min(nearestSide, std::abs(p.x));
    lowestZ = std::min(lowestZ, p.z);
    highestZ = std::max(highestZ, p.z);
  }
  EXPECT_NEAR(nearestSide, 6.0f, 0.01f) << "the lane keeps its whole width";
  EXPECT_LT(lowestZ, 0.0f) << "a wall behind the start";
  EXPECT_NEAR(highestZ, 40.0f, 0.01f) << "and one at the end";
}

TEST(RoadRoute, SpeedsFollowTheRoad) {
  RoadPiece jump = ramp(14, 3, 40);
  RoadPiece slow = marker(PieceKind::Zone, 0, 0, 50);
  slow.speed = 35;
  const std::vector<RoadPiece> pieces = {straight(200), jump, straight(120), slow, straight(60), curve(90, 25),
                                         straight(80), lift(18, 8), straight(60), marker(PieceKind::Parking)};
  const RoadLayout l = layOut(pieces);
  RouteOptions o;
  const auto route = planRoute(l, pieces, o);
  ASSERT_GT(route.size(), 20u);
  // Added up from the pieces: the lip at 200 + 14 = 214, the zone at 214 + 40 + 120 = 374, the
  // curve at 374 + 60 = 434. The zone takes no road, so its 50 m lie within the 60 m straight.
  const float lip = 214, zoneFrom = 374, curveFrom = 434, curveTo = 434 + 25 * 3.14159f / 2;
  float maxCurve = 0, maxZone = 0, minRunUp = 1e9f, maxStraight = 0;
  int holds = 0;
  for (const RouteWaypointPlan& p : route) {
    if (p.s > lip - o.runUp && p.s <= lip) minRunUp = std::min(minRunUp, p.speed);
    // Points within a metre of a join are left out, so a small error in s cannot count a point of
    // the neighbouring road.
    if (p.s > curveFrom + 1 && p.s < curveTo - 1) maxCurve = std::max(maxCurve, p.speed);
    if (p.s > zoneFrom + 1 && p.s < zoneFrom + 49) maxZone = std::max(maxZone, p.speed);
    if (p.s > 20 && p.s < 120) maxStraight = std::max(maxStraight, p.speed);
    EXPECT_FALSE(p.s > lip + 1 && p.s < lip + 40) << "no point in the air at " << p.s;
    if (p.hold > 0) {
      ++holds;
      EXPECT_NEAR(p.hold, liftTravelSeconds(8, o) + 1, 0.01f);
    }
  }
  EXPECT_NEAR(maxStraight, o.cruiseSpeed, 0.01f);
  EXPECT_GE(minRunUp, o.jumpSpeed);
  EXPECT_LE(maxZone, 35.0f);
  // On a circle the sideways acceleration is v * v / r, so the grip allows sqrt(grip * 25) m/s,
  // and 3.6 turns that into km/h. The check is two-sided: the route may neither exceed this speed
  // nor crawl through the bend.
  EXPECT_NEAR(maxCurve, std::sqrt(o.cornerGrip * 25) * 3.6f, 0.5f);
  EXPECT_EQ(holds, 1);
  EXPECT_TRUE(route.back().stop);
  EXPECT_NEAR(route.back().yaw, 90, 0.01f) << "lined up with the bay";
  // Every point leaves room to brake for the next (the run-up before the jump is kept fast).
  for (std::size_t i = 0; i + 1 < route.size(); ++i) {
    const auto& a = route[i];
    const auto& b = route[i + 1];
    if (a.hold > 0 || (a.s > lip - o.runUp && a.s <= lip)) continue;
    // Braking from va to vb takes (va * va - vb * vb) / (2 * braking) metres, with speeds in m/s.
    // A stop or a hold ahead counts as a speed of zero.
    const float vb = (b.stop || b.hold > 0) ? 0 : b.speed / 3.6f, va = a.speed / 3.6f;
    // The straight line between two points is no longer than the road between them, so bends only
    // make the check stricter.
    const float d = glm::length(Vec2(b.position.x - a.position.x, b.position.z - a.position.z));
    EXPECT_LE(va * va, vb * vb + 2 * o.braking * d + 0.01f) << "at " << a.s;
  }
}

TEST(RoadScenery, NothingGrowsOnTheRoadAndTheSameSeedGrowsTheSame) {
  const RoadLayout l = layOut({straight(100), curve(120, 40), straight(100), curve(-150, 35), straight(80)});
  for (SceneryKind kind : {SceneryKind::Buildings, SceneryKind::Trees}) {
    SceneryPlan plan;
    plan.kind = kind;
    plan.spacing = 12;
    plan.offset = 2;
    plan.spread = 30;
    const SceneryMeshes a = growScenery(l, plan, -0.3f);
    ASSERT_FALSE(a.solid.positions.empty());
    // Inside a bend, what grows beside one part of the road can come down near another, so each
    // corner is measured against all samples.
    for (const Vec3& p : a.solid.positions)
      for (const RoadSample& x : l.samples)
        ASSERT_GT(glm::length(Vec2(p.x - x.position.x, p.z - x.position.z)), x.width * 0.5f + 0.5f)
            << "a solid corner at (" << p.x << ", " << p.z << ") stands on the road";
    const SceneryMeshes b = growScenery(l, plan, -0.3f);
    // Compared exactly: the same plan on the same road must repeat to the last digit.
    EXPECT_EQ(a.solid.positions, b.solid.positions);
    plan.seed = 2;
    EXPECT_NE(growScenery(l, plan, -0.3f).solid.positions, a.solid.positions);
  }
}

// Whether the segments a-b and c-d cross, seen from above.
bool crossFromAbove(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  // The sign tells on which side of the line p-q the point r lies; zero means on the line.
  auto side = [](const Vec3& p, const Vec3& q, const Vec3& r) { return (q.x - p.x) * (r.z - p.z) - (q.z - p.z) * (r.x - p.x); };
  // Each segment must have the other's ends on opposite sides. Only products below zero count, so
  // segments that merely touch do not cross.
  return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

TEST(RoadScenery, NothingStandsBetweenAJumpsViewsAndTheFlight) {
  const RoadLayout l = layOut({straight(120), ramp(14, 3, 40), straight(120)});
  ASSERT_EQ(l.jumps.size(), 1u);
  const JumpFlight f = jumpFlight(l, l.jumps[0]);
  const std::vector<std::pair<Vec3, Vec3>> sights = {
      {f.camera, f.lip}, {f.camera, f.apex}, {f.camera, f.land}, {f.landingView, f.land}};
  for (SceneryKind kind : {SceneryKind::Buildings, SceneryKind::Trees}) {
    SceneryPlan plan;  // a dense city on both sides, right up to the camera
    plan.kind = kind;
    plan.spacing = 6;
    plan.offset = 2;
    plan.spread = 40;
    const SceneryMeshes m = growScenery(l, plan, -0.3f);
    ASSERT_FALSE(m.solid.indices.empty());
    const auto& v = m.solid.positions;
    // Whole edges are tested and not just corners, since a wall can cut a sight line with both its
    // ends well clear of it. Height plays no part, so low scenery counts as well.
    for (std::size_t t = 0; t + 2 < m.solid.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        const Vec3& a = v[m.solid.indices[t + e]];
        const Vec3& b = v[m.solid.indices[t + (e + 1) % 3]];
        for (const auto& [from, to] : sights)
          ASSERT_FALSE(crossFromAbove(a, b, from, to))
              << "a wall at (" << a.x << ", " << a.z << ") stands between a jump's view and its flight";
      }
  }
}

TEST(RoadScenery, NonsenseAsksGrowBoundedScenery) {
  const RoadLayout l = layOut({straight(200)});
  SceneryPlan planets;
  planets.kind = SceneryKind::Planets;
  planets.count = 1000000000;
  planets.offset = 50;
  const SceneryMeshes p = growScenery(l, planets, 0);
  ASSERT_EQ(p.chunks.size(), 1u);
  // The bound allows 320 triangles for each planet, 640,000 in all.
  EXPECT_LE(p.chunks[0][0].triangles(), 2000u * 16 * 10 * 2) << "at most 2000 planets";
  GroundPlan ground;
  ground.margin = 1e9f;
  // Comparisons with NaN are false, so a tile size like this can slip past a plain range check.
  ground.tile = std::numeric_limits<float>::quiet_NaN();
  const GroundMeshes g = growGround(l, ground);
  EXPECT_FALSE(g.ground.empty());
  EXPECT_LE(g.ground.triangles(), 2u * 1000 * 1000);
  // The road runs along x = 0, so the margin alone decides how far out the ground goes; 300 m are
  // left to spare.
  for (const Vec3& v : g.ground.data().positions) ASSERT_LE(std::abs(v.x), 2300.0f) << "a margin of 2 km at most";
}

TEST(RoadScenery, TheGroundHasACanyonUnderEveryJump) {
  const RoadLayout l = layOut({straight(100), ramp(14, 3, 40), straight(100)});
  GroundPlan plan;
  plan.y = -0.3f;
  const GroundMeshes g = growGround(l, plan);
  // Each triangle stands for the upright box between its first and third corners, so this asks
  // whether a tile covers the point, not whether the triangle itself does.
  auto groundUnder = [&](float x, float z) {
    const MeshData& m = g.ground.data();
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 a = m.positions[m.indices[t]], c = m.positions[m.indices[t + 2]];
      if (x >= std::min(a.x, c.x) && x <= std::max(a.x, c.x) && z >= std::min(a.z, c.z) && z <= std::max(a.z, c.z)) return true;
    }
    return false;
  };
  EXPECT_TRUE(groundUnder(0, 50));
  EXPECT_TRUE(groundUnder(0, 200));
  // The lip is at 114 and the landing at 154, so 134 is halfway. The point 15 m to the side is
  // well off the road, so the canyon has to be wider than the road.
  EXPECT_FALSE(groundUnder(0, 134)) << "the middle of the gap";
  EXPECT_FALSE(groundUnder(15, 134)) << "nor beside it";
  EXPECT_FALSE(g.canyon.empty());
}

}  // namespace
}  // namespace bd
