// SPDX-License-Identifier: Apache-2.0
#include "platform/road/road_scenery.h"

#include "platform/road/road_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace bd {

namespace {


// Bounds on what one scenery entry may ask for (a level's file is data, not a promise).
constexpr int kMaxAreaItems = 2000;
constexpr float kMaxMargin = 2000.0f;  // metres of ground beyond the road's bounds
// A budget that growGround turns into a smallest tile size, not an exact cap: the grid is rounded
// outwards to whole tiles, so it can end up with an extra row or column.
constexpr long kMaxTiles = 250000;

// A small seeded generator: the same seed always grows the same scenery.
class Dice {
 public:
  // The constant keeps seed 0 from giving a zero state, which shifts and XORs could not leave
  // again.
  explicit Dice(int seed) : m_state(0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(seed) * 0x2545F4914F6CDD1Dull) {}
  // Takes the top 24 bits of the state and divides by 2^24. A float holds 24 bits exactly, so the
  // result cannot round up to 1.
  float unit() {  // [0, 1)
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return static_cast<float>((m_state >> 40) & 0xFFFFFF) / 16777216.0f;
  }
  // Uses up one draw, even when a equals b.
  float range(float a, float b) { return a + (b - a) * unit(); }
  // With n of 1 or less the answer is 0 and no draw is used, so the sequence does not move on. The
  // min guards against the float product rounding up to n, which would index past the end.
  int pick(int n) { return n <= 1 ? 0 : std::min(n - 1, static_cast<int>(unit() * static_cast<float>(n))); }

 private:
  std::uint64_t m_state;
};

// The horizontal right-hand direction of a heading, with banking left out: yaw 0 gives +x, yaw 90
// (facing +x) gives -z.
Vec3 flatRight(float yawDeg) {
  const float a = yawDeg * kDegToRad;
  return {std::cos(a), 0.0f, -std::sin(a)};
}

// Keeps scenery off the road: the horizontal distance from a point to the nearest point of the
// centre line (gaps included, so nothing stands in a jump's flight). The centre line's samples are
// kept in a grid so a question looks only at the samples nearby. It also keeps clear the lines of
// sight of each jump's views (the jump camera and the landing view to the flight they show), so no
// building fills the screen while the bus flies.
class RoadClearance {
 public:
  // Files every sample under its grid cell and collects the sight lines. The layout is only read
  // here; later questions use the stored copies.
  explicit RoadClearance(const RoadLayout& layout) {
    for (const RoadSample& x : layout.samples) {
      const Point p{x.position.x, x.position.z, x.width * 0.5f, x.position.y};
      m_grid[key(cellOf(p.x), cellOf(p.z))].push_back(p);
      // clearOf needs the widest half-width to know how many cells away a sample can still matter.
      m_widest = std::max(m_widest, p.half);
    }
    for (const JumpPlan& j : layout.jumps) {
      const JumpFlight f = jumpFlight(layout, j);
      // Three lines from the jump camera, then two from the landing view, which does not look back
      // at the lip.
      for (const Vec3& target : {f.lip, f.apex, f.land}) m_sights.push_back({f.camera, target});
      for (const Vec3& target : {f.land, f.apex}) m_sights.push_back({f.landingView, target});
    }
  }
  // True when a footprint of `radius` at p keeps `margin` metres clear of the road's edges.
  bool clear(const Vec3& p, float radius, float margin) const { return clearOf(p, radius, margin, false); }
  // Same in three dimensions (clouds and islands may pass far under the road).
  bool clear3d(const Vec3& p, float radius, float margin) const { return clearOf(p, radius, margin, true); }

 private:
  struct Point {
    float x, z, half, y;
  };
  static constexpr float kCell = 32.0f;  // metres
  // floor, not a plain cast: a cast rounds towards zero and would put -20 and +20 in the same cell
  // 0, where floor gives -1 and 0.
  static long long cellOf(float v) { return static_cast<long long>(std::floor(v / kCell)); }
  // Two cells can share a key. That does no harm, because clearOf measures the real distance to
  // each point it finds; a collision only adds points to check.
  static long long key(long long cx, long long cz) { return cx * 73856093LL ^ cz * 19349663LL; }

  struct Sight {
    Vec3 from, to;
  };
  static constexpr float kSightMargin = 2.0f;  // metres kept clear on each side of a line of sight

  // True when the footprint blocks none of the sight lines. Each line is a segment: the closest
  // point on it is found by projecting p and clamping to the ends, so things behind a camera or
  // beyond its target do not count. With in3d false, heights are flattened to 0 and a line blocks
  // the ground below it however high it runs.
  bool outOfSight(const Vec3& p, float radius, bool in3d) const {
    for (const Sight& l : m_sights) {
      Vec3 a = l.from, b = l.to, q = p;
      if (!in3d) a.y = b.y = q.y = 0.0f;
      const Vec3 ab = b - a;
      const float len2 = glm::dot(ab, ab);
      // A segment of no length is treated as its start point, which avoids dividing by zero.
      const float t = len2 > 0.0f ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
      const float need = radius + kSightMargin;
      const Vec3 d = q - (a + ab * t);
      if (glm::dot(d, d) < need * need) return false;
    }
    return true;
  }

  // Shared by clear and clear3d: sight lines first, then the road samples in the cells around p.
  // Without in3d the height difference counts as 0, so a footprint under a high bridge is refused
  // as well.
  bool clearOf(const Vec3& p, float radius, float margin, bool in3d) const {
    if (!outOfSight(p, radius, in3d)) return false;
    const float reach = m_widest + radius + margin;
    // Cells to look at on each side. With a half-width of 6, a radius of 10 and a margin of 5,
    // reach is 21 m and span is 1, so nine cells are searched.
    const long long span = static_cast<long long>(std::ceil(reach / kCell));
    // Also bounds the search: 64 cells of 32 m is a reach of 2048 m, and the loops below grow with
    // the square of span.
    if (span > 64) return false;  // nothing that large stands beside a road
    const long long cx = cellOf(p.x), cz = cellOf(p.z);
    for (long long i = cx - span; i <= cx + span; ++i)
      for (long long j = cz - span; j <= cz + span; ++j) {
        auto it = m_grid.find(key(i, j));
        if (it == m_grid.end()) continue;
        for (const Point& q : it->second) {
          const float dx = p.x - q.x, dz = p.z - q.z, dy = in3d ? p.y - q.y : 0.0f;
          const float need = q.half + radius + margin;
          // Squared distances save a square root. Each sample uses its own half-width, so narrow
          // road lets scenery stand closer than wide road does. A footprint exactly at the limit
          // passes.
          if (dx * dx + dz * dz + dy * dy < need * need) return false;
        }
      }
    return true;
  }

  std::unordered_map<long long, std::vector<Point>> m_grid;
  // Largest half-width of any sample, in metres.
  float m_widest = 0.0f;
  std::vector<Sight> m_sights;
};

struct Bounds {
  // Starts inside out, so the first sample replaces both corners.
  Vec3 lo{1e9f}, hi{-1e9f};
  Vec3 centre() const { return (lo + hi) * 0.5f; }
  // Half the diagonal seen from above, so a circle of this radius round centre() holds every
  // sample: bounds of 300 by 400 m give 250 m. Height plays no part.
  float radius() const { return glm::length(Vec2(hi.x - lo.x, hi.z - lo.z)) * 0.5f; }
};

Bounds boundsOf(const RoadLayout& layout) {
  Bounds b;
  for (const RoadSample& x : layout.samples) {
    b.lo = glm::min(b.lo, x.position);
    b.hi = glm::max(b.hi, x.position);
  }
  // With no samples the corners would stay inside out, and radius() would come to more than a
  // billion metres.
  if (layout.samples.empty()) b.lo = b.hi = Vec3(0.0f);
  return b;
}

// The four quarters of the facade atlas (see generated_art.h), one wall colour each.
Vec2 facadeQuarter(int q) { return {(q % 2) * 0.5f, q < 2 ? 0.5f : 0.0f}; }
constexpr float kFacadeTileWide = 10.4f, kFacadeTileHigh = 12.8f;  // metres of wall per quarter

// One wall: tiles of the quarter, so windows keep their size whatever the wall's.
void addFacade(MeshParts& m, const Vec3& bottomLeft, const Vec3& along, float width, float height, const Vec2& q) {
  const Vec3 up(0, 1, 0);
  // The 0.01 m taken off here and in the loop below keeps rounding from adding a sliver of a tile
  // at the end of a wall.
  for (float y = 0.0f; y < height - 0.01f; y += kFacadeTileHigh) {
    const float h = std::min(kFacadeTileHigh, height - y);
    for (float x = 0.0f; x < width - 0.01f; x += kFacadeTileWide) {
      const float w = std::min(kFacadeTileWide, width - x);
      const Vec3 a = bottomLeft + along * x + up * y;
      // The last tile is cut, not squeezed. A 25 m wall gets two tiles of 10.4 m and one of 4.2 m,
      // whose u1 is 4.2 / 10.4 * 0.5, about 0.2. The 0.5 is there because a quarter spans half the
      // atlas each way.
      const float u1 = w / kFacadeTileWide * 0.5f, v1 = h / kFacadeTileHigh * 0.5f;
      m.quad(a, a + along * w, a + along * w + up * h, a + up * h, q, q + Vec2(u1, 0), q + Vec2(u1, v1), q + Vec2(0, v1));
    }
  }
}

// Puts four walls and a roof into the chunk's part 0, and a plain box of the same size into
// out.solid. The base is the middle of the footprint at ground level; size.x runs across the
// heading and size.z along it. The one draw picks the wall colour.
void addBuilding(SceneryMeshes& out, std::vector<MeshParts>& parts, Dice& dice, const Vec3& base, const Vec3& size,
                 float yaw) {
  const Vec2 q = facadeQuarter(dice.pick(4));
  const Vec3 f(std::sin(yaw * kDegToRad), 0.0f, std::cos(yaw * kDegToRad)), r = flatRight(yaw);
  const Vec3 hx = r * (size.x * 0.5f), hz = f * (size.z * 0.5f);
  MeshParts& m = parts[0];
  // Each wall from its left corner as seen from outside, going right.
  addFacade(m, base + hz - hx, r, size.x, size.y, q);   // the face towards +f
  addFacade(m, base - hz + hx, -r, size.x, size.y, q);  // towards -f
  addFacade(m, base + hx + hz, -f, size.z, size.y, q);  // towards +r
  addFacade(m, base - hx - hz, f, size.z, size.y, q);   // towards -r
  // The roof in the wall's own colour (a corner of the quarter with no window in it).
  const Vec2 wall = q + Vec2(0.0125f, 0.4875f);
  const Vec3 top(0, size.y, 0);
  // All four corners share one atlas point, so the roof comes out in a single flat colour.
  m.quad(base - hx + hz + top, base + hx + hz + top, base + hx - hz + top, base - hx - hz + top, wall, wall, wall, wall);
  MeshParts probe;
  probe.block(base, size, yaw);
  appendTriangles(out.solid, probe.data());
}

// The trees' atlas: leaves on the left half, bark on the right.
const Vec2 kLeaves(0.0f, 0.0f), kBark(0.5f, 0.0f), kHalf(0.5f, 1.0f);

// Builds a trunk with either a cone or an ellipsoid as its crown, both in part 0, so one atlas has
// to serve leaves and bark. Everything grows with scale.
void addTree(SceneryMeshes& out, std::vector<MeshParts>& parts, Dice& dice, const Vec3& base, float scale) {
  MeshParts& m = parts[0];
  const float trunkH = dice.range(1.8f, 2.8f) * scale, trunkR = 0.3f * scale;
  m.setUvWindow(kBark, kHalf);
  // The trunk runs 0.5 * scale past trunkH, where the crown starts, so no gap shows between the
  // two.
  m.cylinder(base, trunkR, trunkH + 0.5f * scale, 4);
  m.setUvWindow(kLeaves, kHalf);
  const Vec3 crown = base + Vec3(0, trunkH, 0);
  if (dice.unit() < 0.5f) {
    m.cone(crown - Vec3(0, 0.3f * scale, 0), dice.range(1.8f, 2.6f) * scale, dice.range(4.5f, 7.0f) * scale, 6);
  } else {
    const float r = dice.range(1.8f, 2.8f) * scale;
    m.ellipsoid(crown + Vec3(0, r * 0.8f, 0), {r, r * 0.9f, r}, 6, 3);
  }
  // The window stays set on the mesh part, so the full range is put back for whatever is added
  // next.
  m.setUvWindow({0, 0}, {1, 1});
  MeshParts probe;
  // Only the trunk goes into out.solid; the crown has no shape there.
  probe.block(base, {trunkR * 2, trunkH, trunkR * 2});
  appendTriangles(out.solid, probe.data());
}

// The lamps' atlas: the post on the left half, the head on the right.
const Vec2 kPost(0.1f, 0.1f), kHead(0.6f, 0.1f), kLampPart(0.3f, 0.8f);

// side is -1 for the left edge and 1 for the right. The post stands barrierOut metres beyond the
// road's edge: on a 12 m road with barrierOut at 1, that is 7 m from the centre line.
void addLamp(SceneryMeshes& out, std::vector<MeshParts>& parts, const RoadSample& x, int side, float barrierOut) {
  MeshParts& m = parts[0];
  const float lateral = static_cast<float>(side) * (x.width * 0.5f + barrierOut);
  const Vec3 foot = x.at(lateral, 0.0f);
  const float h = 7.0f;
  m.setUvWindow(kPost, kLampPart);
  m.cylinder(foot, 0.12f, h, 5);
  const Vec3 inward = flatRight(x.yaw) * static_cast<float>(-side);
  // The arm is 2 m long and centred 1 m inward, so it starts at the post. Adding 90 degrees turns
  // its long side across the road.
  m.box(foot + Vec3(0, h - 0.1f, 0) + inward * 1.0f, {0.12f, 0.12f, 2.0f}, x.yaw + 90.0f);
  m.setUvWindow(kHead, kLampPart);
  // addPool uses the same 1.9 m to put the light under this head; change both together.
  m.box(foot + Vec3(0, h - 0.3f, 0) + inward * 1.9f, {0.9f, 0.22f, 0.55f}, x.yaw);
  m.setUvWindow({0, 0}, {1, 1});
  MeshParts probe;
  probe.block(foot, {0.3f, h, 0.3f}, x.yaw);
  appendTriangles(out.solid, probe.data());
}

// The pool of light on the road under a lamp's head.
void addPool(std::vector<MeshParts>& parts, const RoadSample& x, int side, float barrierOut) {
  const float lateral = static_cast<float>(side) * (x.width * 0.5f + barrierOut);
  const float c = lateral - static_cast<float>(side) * 1.9f, r = 3.6f;
  // The patch is 7.2 m across and is pushed inward until it fits on the road. On a 12 m road with
  // barrierOut at 1, the head is at 5.1 m but the centre is held at 6 - 3.6 = 2.4 m. The 0.07 m
  // lifts it off the surface, so the two do not lie in the same plane.
  const Vec3 centre = x.at(std::clamp(c, -x.width * 0.5f + r, x.width * 0.5f - r), 0.07f);
  // right() includes the banking, so the patch leans with the road.
  const Vec3 rr = x.right() * r, ff = x.flatForward() * r;
  parts[0].quad(centre - rr - ff, centre - rr + ff, centre + rr + ff, centre + rr - ff);
}

// Gives the chunk that covers station s, adding empty chunks up to it, each with the same number
// of parts, so a chunk's index still tells its place along the road. Adding chunks may move the
// earlier ones, so fetch the reference again for each station instead of keeping it.
std::vector<MeshParts>& chunkAt(SceneryMeshes& out, float s, std::size_t parts) {
  const auto c = static_cast<std::size_t>(std::max(0.0f, s) / kSceneryChunkMetres);
  while (out.chunks.size() <= c) out.chunks.emplace_back(parts);
  return out.chunks[c];
}

// Walks the road in steps of plan.spacing (at least 2 m) and tries one item per wanted side at
// each station. A spot that fails its clearance test is left empty, not tried again elsewhere.
void alongRoad(const RoadLayout& layout, const SceneryPlan& plan, float groundY, SceneryMeshes& out, Dice& dice,
               std::size_t partCount) {
  const RoadClearance clearance(layout);
  // A plan.to of 0 or less means up to the road's end.
  const float end = plan.to > 0.0f ? std::min(plan.to, layout.length()) : layout.length();
  const float step = std::max(plan.spacing, 2.0f);
  int alternate = 0;
  int stations = 0;
  // At most 10,000 stations, which is 20 km at the smallest step.
  for (float s = std::max(plan.from, 0.0f); s <= end && stations < kMaxAreaItems * 5; s += step, ++stations) {
    const bool lamps = plan.kind == SceneryKind::Lamps || plan.kind == SceneryKind::Pools;
    // Other kinds are shifted by up to a fifth of a step so they do not look evenly spaced. Lamps
    // and pools are not shifted, so two plans with the same range, spacing, side and offset put
    // each pool under its lamp.
    const RoadSample x = layout.sampleAt(s + (lamps ? 0.0f : dice.range(-0.2f, 0.2f) * step));
    std::vector<MeshParts>& parts = chunkAt(out, x.s, partCount);
    for (int side = -1; side <= 1; side += 2) {
      if (plan.side == RoadSide::Left && side > 0) continue;
      if (plan.side == RoadSide::Right && side < 0) continue;
      if (plan.side == RoadSide::None) continue;
      if (lamps) {
        // Lamps take turns from side to side when both are asked for.
        if (plan.side == RoadSide::Both && ((alternate & 1) == 0) != (side < 0)) continue;
        // No lamps on ramps, lifts or gaps.
        if (x.surface != Surface::Road) continue;
        if (plan.kind == SceneryKind::Lamps) addLamp(out, parts, x, side, plan.offset);
        else addPool(parts, x, side, plan.offset);
        continue;
      }
      const Vec3 r = flatRight(x.yaw) * static_cast<float>(side);
      switch (plan.kind) {
        case SceneryKind::Buildings: {
          // These draws come before the clearance test and the colour draw after it, so a refused
          // building uses fewer draws. Changing a margin can therefore change everything that
          // follows for the same seed.
          const Vec3 size(dice.range(8, 16) * plan.scale, dice.range(12, 42) * plan.scale, dice.range(8, 14) * plan.scale);
          const float lateral = x.width * 0.5f + plan.offset + dice.unit() * plan.spread + size.z * 0.5f;
          const Vec3 base(x.position.x + r.x * lateral, groundY, x.position.z + r.z * lateral);
          // 0.72 of the longer side is just over half the diagonal of a square that size (0.707),
          // so the circle covers the footprint whatever its heading.
          if (!clearance.clear(base, std::max(size.x, size.z) * 0.72f, plan.offset * 0.5f + 1.0f)) break;
          addBuilding(out, parts, dice, base, size, x.yaw);
          break;
        }
        case SceneryKind::Trees: {
          const float lateral = x.width * 0.5f + plan.offset + dice.unit() * plan.spread;
          const Vec3 base(x.position.x + r.x * lateral, groundY, x.position.z + r.z * lateral);
          if (!clearance.clear(base, 2.5f * plan.scale, 2.0f)) break;
          addTree(out, parts, dice, base, plan.scale);
          break;
        }
        case SceneryKind::Rocks: {
          const float lateral = x.width * 0.5f + plan.offset + dice.unit() * plan.spread;
          const float rad = dice.range(1.5f, 5.0f) * plan.scale;
          // Rocks float around the road's own height, up to plan.height above or below it, instead
          // of standing on groundY. That is why the test below is the three-dimensional one.
          const Vec3 c = Vec3(x.position.x, x.position.y, x.position.z) + r * lateral +
                         Vec3(0, dice.range(-1.0f, 1.0f) * plan.height, 0);
          if (!clearance.clear3d(c, rad, 3.0f)) break;
          // In range because growScenery makes one part per look and at least one, and pick gives
          // 0 when looks is 1 or less.
          parts[static_cast<std::size_t>(dice.pick(plan.looks))].ellipsoid(
              c, {rad, rad * dice.range(0.5f, 0.9f), rad * dice.range(0.7f, 1.1f)}, 6, 4);
          break;
        }
        default:
          break;
      }
    }
    // Counts stations, including those where no lamp could stand, so a gap does not upset the
    // left-right pattern and lamps and pools stay in step.
    ++alternate;
  }
}

// Scatters plan.count items around or over the road's bounds. They belong to no station, so all of
// them go into chunk 0, and the reference taken once stays good because no chunk is added
// afterwards.
void inArea(const RoadLayout& layout, const SceneryPlan& plan, float groundY, SceneryMeshes& out, Dice& dice,
            std::size_t partCount) {
  const RoadClearance clearance(layout);
  std::vector<MeshParts>& parts = chunkAt(out, 0.0f, partCount);
  const Bounds b = boundsOf(layout);
  const Vec3 centre = b.centre();
  const int count = std::clamp(plan.count, 0, kMaxAreaItems);
  for (int i = 0; i < count; ++i) {
    switch (plan.kind) {
      case SceneryKind::Planets: {
        // Planets and mountains are not tested against the road. They are kept away by distance
        // alone: their centres lie at least plan.offset outside the circle round the road's
        // bounds, so the offset has to allow for their own radius too.
        const float a = dice.unit() * kFullTurn, d = b.radius() + plan.offset + dice.unit() * plan.spread;
        const float r = dice.range(15.0f, 45.0f) * plan.scale;
        const Vec3 c(centre.x + std::sin(a) * d, plan.height + dice.unit() * plan.height * 0.6f, centre.z + std::cos(a) * d);
        parts[static_cast<std::size_t>(dice.pick(plan.looks))].sphere(c, r, 16, 10);
        break;
      }
      case SceneryKind::Mountains: {
        // Each mountain has its own slice of the circle and moves at most 0.3 of a slice from its
        // place. With 12 of them a slice is 30 degrees and the shift at most 9, so neighbours stay
        // at least 12 degrees apart.
        const float a = (static_cast<float>(i) + dice.range(-0.3f, 0.3f)) / static_cast<float>(std::max(count, 1)) * kFullTurn;
        const float d = b.radius() + plan.offset + dice.unit() * plan.spread;
        const float r = dice.range(500.0f, 1200.0f) * plan.scale, h = dice.range(350.0f, 900.0f) * plan.scale;
        // Sunk 10 m so that the foot of the cone is below the ground.
        const Vec3 base(centre.x + std::sin(a) * d, groundY - 10.0f, centre.z + std::cos(a) * d);
        parts[0].cone(base, r, h, 9);
        // A separate cap for the peak. At 72% of the height the mountain is 0.28 * r wide; the cap
        // is 0.29 * r there and ends 1 m higher, so it encloses the tip instead of sharing its
        // surface.
        parts[1].cone(base + Vec3(0, h * 0.72f, 0), r * 0.29f, h * 0.28f + 1.0f, 9);
        break;
      }
      case SceneryKind::Clouds:
      case SceneryKind::Islands: {
        const float pad = plan.offset;
        // For clouds and islands plan.offset widens the area sideways and plan.spread is a height
        // range, half above and half below plan.height.
        const Vec3 c(dice.range(b.lo.x - pad, b.hi.x + pad), plan.height + dice.range(-0.5f, 0.5f) * plan.spread,
                     dice.range(b.lo.z - pad, b.hi.z + pad));
        if (plan.kind == SceneryKind::Clouds) {
          const float r = dice.range(10.0f, 22.0f) * plan.scale;
          // break leaves the switch, not the loop: a refused cloud is dropped, so plan.count is
          // the number of tries and fewer may appear. Islands work the same way.
          if (!clearance.clear3d(c, r * 1.8f, 10.0f)) break;
          MeshParts& part = parts[static_cast<std::size_t>(dice.pick(plan.looks))];
          // Three to five puffs.
          const int puffs = 3 + dice.pick(3);
          for (int k = 0; k < puffs; ++k) {
            const Vec3 o(dice.range(-1.2f, 1.2f) * r, dice.range(-0.15f, 0.25f) * r, dice.range(-0.8f, 0.8f) * r);
            const float pr = r * dice.range(0.55f, 0.9f);
            part.ellipsoid(c + o, {pr, pr * 0.45f, pr * 0.8f}, 7, 4);
          }
        } else {
          const float r = dice.range(12.0f, 30.0f) * plan.scale;
          if (!clearance.clear3d(c, r * 1.2f, 15.0f)) break;
          parts[0].cylinder(c - Vec3(0, 5.0f, 0), r, 5.0f, 10);
          // The negative height makes the cone point down, forming the underside of the island.
          parts[0].cone(c - Vec3(0, 5.0f, 0), r * 0.75f, -r * 0.9f, 8);
          // Slightly wider than the rock below, so its edge overhangs and the two sides do not
          // coincide.
          parts[1].cylinder(c, r * 1.03f, 0.8f, 10);
          parts[2].setUvWindow(kLeaves, kHalf);  // the trees' atlas
          const int trees = 1 + dice.pick(4);
          for (int k = 0; k < trees; ++k) {
            // Trees stay within 0.7 of the island's radius and stand on top of the 0.8 m layer.
            // Their size does not follow plan.scale.
            const float a = dice.unit() * kFullTurn, d = dice.unit() * r * 0.7f;
            parts[2].cone(c + Vec3(std::sin(a) * d, 0.8f, std::cos(a) * d), dice.range(1.5f, 2.6f), dice.range(4.0f, 7.0f), 6);
          }
        }
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Parts in each chunk for a kind. This must cover the highest index the growing code writes:
// mountains use 0 and 1, islands 0 to 2. A smaller number would make them write past the end of
// the chunk.
int sceneryPartCount(SceneryKind kind) {
  switch (kind) {
    case SceneryKind::Buildings: return 1;
    case SceneryKind::Trees: return 1;
    case SceneryKind::Lamps: return 1;
    case SceneryKind::Pools: return 1;
    case SceneryKind::Mountains: return 2;
    case SceneryKind::Islands: return 3;
    default: return 1;  // one per look: see SceneryPlan::looks
  }
}

// Chooses the number of parts, then hands over to inArea or alongRoad. One generator is passed
// through by reference, so the whole entry draws from a single sequence started by plan.seed. A
// new kind has to be added to the tests here as well as to the switch that grows it.
SceneryMeshes growScenery(const RoadLayout& layout, const SceneryPlan& plan, float groundY) {
  SceneryMeshes out;
  const bool perLook = plan.kind == SceneryKind::Planets || plan.kind == SceneryKind::Rocks || plan.kind == SceneryKind::Clouds;
  const auto parts = static_cast<std::size_t>(perLook ? std::max(plan.looks, 1) : sceneryPartCount(plan.kind));
  Dice dice(plan.seed);
  const bool area = plan.kind == SceneryKind::Planets || plan.kind == SceneryKind::Mountains ||
                    plan.kind == SceneryKind::Clouds || plan.kind == SceneryKind::Islands;
  if (area) inArea(layout, plan, groundY, out, dice, parts);
  else alongRoad(layout, plan, groundY, out, dice, parts);
  return out;
}

// Covers the road's bounds plus a margin with a flat grid. Tiles near a gap are marked as holes
// first; then each row is laid as ground or canyon floor, and walls close the height between the
// two. The marking has to be finished before the rows and walls, since both ask about neighbouring
// tiles.
GroundMeshes growGround(const RoadLayout& layout, const GroundPlan& plan) {
  GroundMeshes out;
  if (layout.samples.empty()) return out;
  const Bounds b = boundsOf(layout);
  // clamp would let a value that is not a number through, so such values are replaced first: no
  // margin here, and 20 m tiles below.
  const float margin = std::isfinite(plan.margin) ? std::clamp(plan.margin, 0.0f, kMaxMargin) : 0.0f;
  float tile = std::isfinite(plan.tile) ? std::max(plan.tile, 2.0f) : 20.0f;
  // A huge road gets bigger tiles rather than more of them.
  const float spanX = b.hi.x - b.lo.x + 2 * margin, spanZ = b.hi.z - b.lo.z + 2 * margin;
  // A span of 12 by 12 km gives sqrt(144,000,000 / 250,000) = 24, so tiles of 20 m become 24 m.
  tile = std::max(tile, std::sqrt(spanX * spanZ / static_cast<float>(kMaxTiles)));
  // The grid starts on a whole multiple of the tile size at or below the near edge.
  const float x0 = std::floor((b.lo.x - margin) / tile) * tile, z0 = std::floor((b.lo.z - margin) / tile) * tile;
  const int nx = static_cast<int>(std::ceil((b.hi.x + margin - x0) / tile));
  const int nz = static_cast<int>(std::ceil((b.hi.z + margin - z0) / tile));
  // Tiles under a gap in the road (a jump's flight) are cut out: a canyon.
  std::vector<Vec2> gapPoints;
  // A sample's surface describes the stretch from the one before it, so the loop starts at 1 and
  // looks at pairs. Five points are taken along each stretch without road, ends included.
  for (std::size_t i = 1; i < layout.samples.size(); ++i) {
    const RoadSample& p = layout.samples[i - 1];
    const RoadSample& q = layout.samples[i];
    if (q.surface != Surface::None) continue;
    for (float t = 0.0f; t <= 1.0f; t += 0.25f) {
      const Vec3 m = glm::mix(p.position, q.position, t);
      // The Vec2's y holds the road's z, here and in the test against tile centres.
      gapPoints.push_back({m.x, m.z});
    }
  }
  std::vector<char> hole(static_cast<std::size_t>(nx * nz), 0);
  // A tile becomes a hole when a gap point lies within 10 m of its edges on both axes. With 20 m
  // tiles that is less than 20 m from the tile's centre.
  const float reach = tile * 0.5f + 10.0f;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const Vec2 c(x0 + (static_cast<float>(i) + 0.5f) * tile, z0 + (static_cast<float>(j) + 0.5f) * tile);
      for (const Vec2& g : gapPoints)
        if (std::abs(g.x - c.x) < reach && std::abs(g.y - c.y) < reach) {
          hole[static_cast<std::size_t>(j * nx + i)] = 1;
          break;
        }
    }
  // Anything outside the grid counts as solid, so a hole at the border of the ground gets a wall
  // there too.
  auto isHole = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < nx && j < nz && hole[static_cast<std::size_t>(j * nx + i)] != 0;
  };
  const float y = plan.y, floor = plan.y - plan.canyonDepth;
  // Texture coordinates of the flat quads come from road-space position, so the pattern repeats
  // every 8 m and runs on across quads of any length.
  constexpr float kUvMetres = 8.0f;
  for (int j = 0; j < nz; ++j) {
    const float za = z0 + static_cast<float>(j) * tile, zb = za + tile;
    int i = 0;
    while (i < nx) {
      // With 10 tiles in a row and holes at 4 and 5, the runs are 0-3, 4-5 and 6-9: three quads
      // instead of ten. k ends at least one past i, so the loop moves on.
      const bool h = isHole(i, j);
      int k = i;
      while (k < nx && isHole(k, j) == h) ++k;
      const float xa = x0 + static_cast<float>(i) * tile, xb = x0 + static_cast<float>(k) * tile;
      // One quad per run of like tiles in a row.
      MeshParts& part = h ? out.canyon : out.ground;
      const float py = h ? floor : y;
      // Corners go counter-clockwise as seen from above.
      part.quad({xa, py, zb}, {xb, py, zb}, {xb, py, za}, {xa, py, za}, {xa / kUvMetres, zb / kUvMetres},
                {xb / kUvMetres, zb / kUvMetres}, {xb / kUvMetres, za / kUvMetres}, {xa / kUvMetres, za / kUvMetres});
      i = k;
    }
  }
  // Canyon walls where a hole meets solid ground, facing into the hole.
  const float dv = plan.canyonDepth / kUvMetres;
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      // Walls belong to the hole's side of an edge, so each edge is handled once, and two holes
      // side by side get no wall between them.
      if (!isHole(i, j)) continue;
      const float xa = x0 + static_cast<float>(i) * tile, xb = xa + tile;
      const float za = z0 + static_cast<float>(j) * tile, zb = za + tile;
      const float u = tile / kUvMetres;
      // Both floor corners come first, then the two above them. The order differs between the four
      // walls so that each one faces the middle of its hole.
      if (!isHole(i - 1, j)) out.canyon.quad({xa, floor, zb}, {xa, floor, za}, {xa, y, za}, {xa, y, zb}, {0, 0}, {u, 0}, {u, dv}, {0, dv});
      if (!isHole(i + 1, j)) out.canyon.quad({xb, floor, za}, {xb, floor, zb}, {xb, y, zb}, {xb, y, za}, {0, 0}, {u, 0}, {u, dv}, {0, dv});
      if (!isHole(i, j - 1)) out.canyon.quad({xa, floor, za}, {xb, floor, za}, {xb, y, za}, {xa, y, za}, {0, 0}, {u, 0}, {u, dv}, {0, dv});
      if (!isHole(i, j + 1)) out.canyon.quad({xb, floor, zb}, {xa, floor, zb}, {xa, y, zb}, {xb, y, zb}, {0, 0}, {u, 0}, {u, dv}, {0, dv});
    }
  return out;
}

}  // namespace bd
