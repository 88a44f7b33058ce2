// SPDX-License-Identifier: Apache-2.0
#include "platform/road/road_mesh.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

constexpr float kDashMetres = 48.0f;   // metres of road per texture repeat along it
constexpr float kKerbMetres = 4.0f;    // one red and one white block of kerb
constexpr float kSideMetres = 8.0f;    // texture repeat along the sides and barriers
constexpr float kKerbRaise = 0.04f;    // metres the kerb paint sits above the surface

// The underside of the road under a sample: `depth` below the surface, and below a jump ramp's
// foot, so the ramp stands on the road as one block.
float bottomDrop(const RoadSample& x, float depth) { return depth + x.rampRise; }

// How far a barrier's outer face reaches below the surface: down the road's side, but no further
// than a low skirt (a road on a deep embankment or a giant step keeps its own side below it).
float skirt(const RoadSample& x, const RoadDimensions& d) { return std::min(bottomDrop(x, d.depth), 1.2f); }

void crossSection(const RoadSample& x, float depth, Vec3& topL, Vec3& topR, Vec3& botL, Vec3& botR) {
  const float h = x.width * 0.5f;
  topL = x.at(-h);
  topR = x.at(h);
  const Vec3 down(0.0f, -bottomDrop(x, depth), 0.0f);
  botL = topL + down;
  botR = topR + down;
}

void addSegment(StretchMeshes& m, const RoadSample& a, const RoadSample& b, const RoadDimensions& d) {
  Vec3 aTL, aTR, aBL, aBR, bTL, bTR, bBL, bBR;
  crossSection(a, d.depth, aTL, aTR, aBL, aBR);
  crossSection(b, d.depth, bTL, bTR, bBL, bBR);
  const float va = a.s / kDashMetres, vb = b.s / kDashMetres;
  // Driving surface: u across (0 left, 1 right), v along.
  MeshParts& top = b.surface == Surface::Ramp ? m.ramp : m.surface;
  const float rampV = b.surface == Surface::Ramp ? 6.0f : 1.0f;  // the ramp's chequers come smaller
  top.quad(aTL, bTL, bTR, aTR, {0, va * rampV}, {0, vb * rampV}, {1, vb * rampV}, {1, va * rampV});
  // Sides and underside.
  const float sa = a.s / kSideMetres, sb = b.s / kSideMetres;
  const float dA = bottomDrop(a, d.depth) / kSideMetres, dB = bottomDrop(b, d.depth) / kSideMetres;
  m.sides.quad(aBL, bBL, bTL, aTL, {sa, 0}, {sb, 0}, {sb, dB}, {sa, dA});
  m.sides.quad(bBR, aBR, aTR, bTR, {sb, 0}, {sa, 0}, {sa, dA}, {sb, dB});
  m.sides.quad(aBR, bBR, bBL, aBL, {0, sa}, {0, sb}, {1, sb}, {1, sa});
  // Kerbs: paint strips inside both edges on curves.
  if (b.kerbs) {
    const float w = std::min(d.kerbWidth, a.width * 0.2f);
    const float ka = a.s / kKerbMetres, kb = b.s / kKerbMetres;
    for (int side = -1; side <= 1; side += 2) {
      const float outer = side * a.width * 0.5f, inner = side * (a.width * 0.5f - w);
      const float outerB = side * b.width * 0.5f, innerB = side * (b.width * 0.5f - w);
      const Vec3 p0 = a.at(side < 0 ? outer : inner, kKerbRaise), p1 = b.at(side < 0 ? outerB : innerB, kKerbRaise);
      const Vec3 p2 = b.at(side < 0 ? innerB : outerB, kKerbRaise), p3 = a.at(side < 0 ? inner : outer, kKerbRaise);
      m.kerbs.quad(p0, p1, p2, p3, {0, ka}, {0, kb}, {1, kb}, {1, ka});
    }
  }
  // Barriers: a block just outside each edge, from the underside to barrierHeight above.
  for (int side = -1; side <= 1; side += 2) {
    const bool on = side < 0 ? b.leftBarrier : b.rightBarrier;
    if (!on) continue;
    const float ia = side * a.width * 0.5f, oa = side * (a.width * 0.5f + d.barrierWidth);
    const float ib = side * b.width * 0.5f, ob = side * (b.width * 0.5f + d.barrierWidth);
    const float hb = d.barrierHeight;
    const Vec3 aIT = a.at(ia, hb), aOT = a.at(oa, hb), bIT = b.at(ib, hb), bOT = b.at(ob, hb);
    const Vec3 aIB = a.at(ia, 0.0f), bIB = b.at(ib, 0.0f);
    const Vec3 aOB = a.at(oa, 0.0f) - Vec3(0, skirt(a, d), 0), bOB = b.at(ob, 0.0f) - Vec3(0, skirt(b, d), 0);
    const Vec3 aIS = a.at(ia, 0.0f) - Vec3(0, skirt(a, d), 0), bIS = b.at(ib, 0.0f) - Vec3(0, skirt(b, d), 0);
    const float hv = hb / kSideMetres;
    if (side < 0) {
      m.barriers.quad(aIB, aIT, bIT, bIB, {sa, 0}, {sa, hv}, {sb, hv}, {sb, 0});  // inner face, towards +x
      m.barriers.quad(aIT, aOT, bOT, bIT, {sa, 0}, {sa, 0.1f}, {sb, 0.1f}, {sb, 0});
      m.barriers.quad(aOB, bOB, bOT, aOT, {sa, 0}, {sb, 0}, {sb, hv}, {sa, hv});  // outer face
      m.barriers.quad(aIS, bIS, bOB, aOB, {sa, 0}, {sb, 0}, {sb, 0.1f}, {sa, 0.1f});  // underside
    } else {
      m.barriers.quad(bIB, bIT, aIT, aIB, {sb, 0}, {sb, hv}, {sa, hv}, {sa, 0});
      m.barriers.quad(bIT, bOT, aOT, aIT, {sb, 0}, {sb, 0.1f}, {sa, 0.1f}, {sa, 0});
      m.barriers.quad(bOB, aOB, aOT, bOT, {sb, 0}, {sa, 0}, {sa, hv}, {sb, hv});
      m.barriers.quad(bIS, aIS, aOB, bOB, {sb, 0}, {sa, 0}, {sa, 0.1f}, {sb, 0.1f});
    }
  }
}

// Closes the road's cross-section at a stretch's end (a jump's lip, the far side of a gap).
void addCap(MeshParts& sides, const RoadSample& x, float depth, bool atStart) {
  Vec3 tl, tr, bl, br;
  crossSection(x, depth, tl, tr, bl, br);
  if (atStart) sides.quad(bl, tl, tr, br);
  else sides.quad(br, tr, tl, bl);
}

// Closes a barrier run where it stops.
void addBarrierEnds(MeshParts& barriers, const RoadSample& x, bool left, bool right, const RoadDimensions& d,
                    bool atStart) {
  for (int side = -1; side <= 1; side += 2) {
    if (side < 0 ? !left : !right) continue;
    const float i = side * x.width * 0.5f, o = side * (x.width * 0.5f + d.barrierWidth);
    const Vec3 iB = x.at(i, 0.0f) - Vec3(0, skirt(x, d), 0), iT = x.at(i, d.barrierHeight), oT = x.at(o, d.barrierHeight);
    const Vec3 oB = x.at(o, 0.0f) - Vec3(0, skirt(x, d), 0);
    const bool flip = (side < 0) != atStart;
    if (flip) barriers.quad(iB, iT, oT, oB);
    else barriers.quad(oB, oT, iT, iB);
  }
}

// A low wall across the road (its two ends), standing on the surface at a sample.
void addEndWall(MeshParts& barriers, const RoadSample& x, const RoadDimensions& d, bool atStart) {
  const float h = x.width * 0.5f + d.barrierWidth;
  const Vec3 f = x.flatForward() * (atStart ? -1.0f : 1.0f) * d.barrierWidth;
  const Vec3 base = x.position + (atStart ? Vec3(0.0f) : -f);
  const float yaw = x.yaw;
  barriers.block(base + f * 0.5f - Vec3(0, bottomDrop(x, d.depth), 0), {2 * h, d.barrierHeight * 1.3f + bottomDrop(x, d.depth), d.barrierWidth}, yaw, 0.125f);
}

// The wall at a lift's far end: from the lower road's underside up to the upper road.
void addLiftWall(MeshParts& sides, const LiftPlan& lift, const RoadSample& top, const RoadDimensions& d) {
  const float thick = 1.0f;
  const Vec3 base = top.position + top.flatForward() * (thick * 0.5f) - Vec3(0, lift.climb + d.depth, 0);
  sides.block(base, {top.width, lift.climb + d.depth, thick}, top.yaw, 0.125f);
}

}  // namespace

void appendTriangles(MeshData& into, const MeshData& part) {
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  into.positions.insert(into.positions.end(), part.positions.begin(), part.positions.end());
  for (std::uint32_t i : part.indices) into.indices.push_back(base + i);
}

std::vector<StretchMeshes> buildRoadMeshes(const RoadLayout& layout, const RoadDimensions& dims) {
  std::vector<StretchMeshes> out;
  const auto& xs = layout.samples;
  const auto runs = layout.stretches();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto [first, last] = runs[r];
    StretchMeshes m;
    m.first = first;
    m.last = last;
    for (int i = first + 1; i <= last; ++i) {
      const RoadSample& b = xs[static_cast<std::size_t>(i)];
      if (!hasSurface(b.surface)) continue;
      addSegment(m, xs[static_cast<std::size_t>(i - 1)], b, dims);
      // Barrier runs that start or stop here get closed ends.
      const RoadSample& a = xs[static_cast<std::size_t>(i - 1)];
      const bool prevL = i - 1 > first && a.leftBarrier, prevR = i - 1 > first && a.rightBarrier;
      addBarrierEnds(m.barriers, a, b.leftBarrier && !prevL, b.rightBarrier && !prevR, dims, true);
      const bool nextL = i < last && xs[static_cast<std::size_t>(i + 1)].leftBarrier;
      const bool nextR = i < last && xs[static_cast<std::size_t>(i + 1)].rightBarrier;
      addBarrierEnds(m.barriers, b, b.leftBarrier && !nextL, b.rightBarrier && !nextR, dims, false);
    }
    const RoadSample& start = xs[static_cast<std::size_t>(first)];
    const RoadSample& end = xs[static_cast<std::size_t>(last)];
    addCap(m.sides, start, dims.depth, true);
    addCap(m.sides, end, dims.depth, false);
    if (dims.endWalls && r == 0 && first == 0) addEndWall(m.barriers, start, dims, true);
    if (dims.endWalls && r + 1 == runs.size() && last + 1 == static_cast<int>(xs.size()))
      addEndWall(m.barriers, end, dims, false);
    for (const LiftPlan& lift : layout.lifts)
      if (std::abs(lift.foot.s + lift.length - start.s) < 0.01f) addLiftWall(m.sides, lift, start, dims);
    appendTriangles(m.solid, m.surface.data());
    appendTriangles(m.solid, m.ramp.data());
    appendTriangles(m.solid, m.sides.data());
    appendTriangles(m.barrierSolid, m.barriers.data());
    out.push_back(std::move(m));
  }
  return out;
}

void buildPillars(const RoadLayout& layout, const RoadDimensions& dims, float groundY, float spacing,
                  MeshParts& visual) {
  float next = 0.0f;
  for (std::size_t i = 1; i < layout.samples.size(); ++i) {
    const RoadSample& x = layout.samples[i];
    if (!hasSurface(x.surface) || x.s < next) continue;
    const float bottom = x.position.y - bottomDrop(x, dims.depth);
    if (bottom - groundY < 1.0f) continue;
    const float size = std::clamp(x.width * 0.14f, 1.2f, 2.4f);
    visual.block({x.position.x, groundY, x.position.z}, {size, bottom - groundY, size}, x.yaw, 0.125f);
    next = x.s + std::max(spacing, 4.0f);
  }
}

}  // namespace bd
