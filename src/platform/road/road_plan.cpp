// SPDX-License-Identifier: Apache-2.0
#include "platform/road/road_plan.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

constexpr float kPi = 180.0f * kDegToRad;
constexpr float kStraightStep = 5.0f;  // metres between samples on a level straight
constexpr float kSlopeStep = 3.0f;     // on anything that climbs, drops or leans
constexpr float kArcStepDeg = 4.5f;    // degrees of turn between samples on a curve

// 0 → 0, 1 → 1 with no slope at either end, so pieces meet without a kink.
float ease(float t) { return 0.5f - 0.5f * std::cos(kPi * t); }
// With this derivative a piece's mid slope is pi/2, about 1.57, times its average slope: a climb
// of 10 m over 100 m peaks at 0.157 m per metre, roughly 9 degrees.
float easeSlope(float t) { return 0.5f * kPi * std::sin(kPi * t); }  // d ease / dt

// Heading 0 points along +z and 90 along +x, so a growing yaw turns the road to its right.
Vec3 flatDir(float yawDeg) {
  const float a = yawDeg * kDegToRad;
  return {std::sin(a), 0.0f, std::cos(a)};
}

// Values a level designer could mean, so that no piece makes the road endless or the sampling
// unbounded: a few kilometres, a few hundred metres up or down, two turns.
constexpr float kMaxLength = 5000.0f, kMaxRadius = 5000.0f, kMaxTurn = 720.0f, kMaxClimb = 500.0f;
// Checked before each piece rather than inside `walk`, so the piece that crosses the limit is
// still laid whole; the pieces after it, markers included, are dropped.
constexpr std::size_t kMaxSamples = 200000;

// NaN passes through std::clamp because every comparison with it is false, so non-finite values
// are caught first; they all become `lo`, positive infinity too.
float clampTo(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// Works on a copy, so the level's own piece keeps its values. Both passes of `layOutRoad` go
// through here and so see the same limits. A width of 0.5 or less becomes 0, which means "keep the
// current width"; 0.6 becomes 1.
RoadPiece sensible(const RoadPiece& in) {
  RoadPiece p = in;
  p.length = clampTo(p.length, 0.0f, kMaxLength);
  p.radius = clampTo(p.radius, 5.0f, kMaxRadius);
  p.angle = clampTo(p.angle, -kMaxTurn, kMaxTurn);
  p.climb = clampTo(p.climb, -kMaxClimb, kMaxClimb);
  p.height = clampTo(p.height, -kMaxClimb, kMaxClimb);
  p.gap = clampTo(p.gap, 0.0f, kMaxLength);
  p.bank = clampTo(p.bank, -45.0f, 45.0f);
  p.width = p.width > 0.5f ? clampTo(p.width, 1.0f, 100.0f) : 0.0f;
  p.speed = clampTo(p.speed, 0.0f, 400.0f);
  p.offset = clampTo(p.offset, -kMaxLength, kMaxLength);
  p.ahead = clampTo(p.ahead, -kMaxLength, kMaxLength);
  p.turn = clampTo(p.turn, -kMaxTurn, kMaxTurn);
  return p;
}

// These kinds lay samples through `walk`; the others only leave a marker or change the barriers,
// and take up no road.
bool consumes(PieceKind k) {
  return k == PieceKind::Straight || k == PieceKind::Curve || k == PieceKind::Ramp || k == PieceKind::Gap ||
         k == PieceKind::Lift;
}

// Holds the state at the end of the road laid so far, which the next piece continues from. `walk`
// moves `pos` in x and z only: heights go straight into the samples, and `layOutRoad` brings
// `pos.y` up to date after the piece.
struct Walker {
  RoadLayout& out;
  RoadSide barriers;
  Vec3 pos{0.0f};
  float yaw = 0.0f;
  float s = 0.0f;
  float width;

  // Surface, barriers and kerbs on a sample describe the segment that ends at it, reaching back to
  // the sample before. Code that looks for the start of a run must therefore step back one sample.
  void push(int piece, float h, float pitchDeg, float bankDeg, float w, float curvature, Surface surface,
            bool kerbs) {
    RoadSample x;
    x.s = s;
    x.position = {pos.x, h, pos.z};
    x.yaw = yaw;
    x.pitch = pitchDeg;
    x.bank = bankDeg;
    x.width = w;
    x.curvature = curvature;
    x.piece = piece;
    x.surface = surface;
    const bool drawn = hasSurface(surface);
    x.leftBarrier = drawn && (barriers == RoadSide::Both || barriers == RoadSide::Left);
    x.rightBarrier = drawn && (barriers == RoadSide::Both || barriers == RoadSide::Right);
    x.kerbs = kerbs && surface == Surface::Road;
    out.samples.push_back(x);
  }

  // Walks one piece that covers ground. `height(t)` and `slope(t)` (metres per metre) give the
  // surface along it; `surfaceAt(t)` what lies under the stretch ending at t.
  template <class Height, class Slope, class SurfaceAt>
  void walk(int index, const RoadPiece& p, float length, float turnDeg, float targetWidth, Height height,
            Slope slope, SurfaceAt surfaceAt) {
    const bool level = std::abs(p.climb) < 1e-3f && std::abs(p.height) < 1e-3f && std::abs(p.bank) < 1e-3f &&
                       std::abs(targetWidth - width) < 1e-3f;
    float step = level ? kStraightStep : kSlopeStep;
    // Tight curves need shorter steps. A 60 degree turn of radius 30 is 31.4 m long, so the arc
    // limit is 2.36 m; that gives 14 steps of 2.24 m.
    if (std::abs(turnDeg) > 1e-3f) step = std::min(step, length * kArcStepDeg / std::abs(turnDeg));
    // Rounding up and then dividing the length again makes the steps fill the piece exactly: 12 m
    // of level straight becomes three steps of 4 m. The lower limit of 1 means that a very short
    // piece still gets its end sample.
    const int n = std::max(1, static_cast<int>(std::ceil(length / step)));
    const float ds = length / static_cast<float>(n);
    const float w0 = width;
    // For a curve this is 1 / radius, without the sign of the turn: a radius of 50 m gives 0.02.
    const float curvature = std::abs(turnDeg) > 1e-3f ? std::abs(turnDeg) * kDegToRad / length : 0.0f;
    const float bankSign = turnDeg >= 0.0f ? 1.0f : -1.0f;
    // Starts at 1 because the last sample already laid serves as t = 0; laying it again would
    // double the joint.
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      // Arcs are walked with the heading at the middle of each step (exact for a circle's chord).
      const float yawMid = yaw + turnDeg * (0.5f / static_cast<float>(n));
      pos += flatDir(yawMid) * ds;
      yaw += turnDeg / static_cast<float>(n);
      // Distance is counted in plan, so height adds nothing to it: a ramp 10 m long and 3 m high
      // moves `s` on by 10.
      s += ds;
      // The lean grows from zero to its full value at mid-curve and fades out again, so the piece
      // meets unbanked neighbours. The sign follows the turn, so a positive `bank` lowers the
      // inner edge on right and left curves alike.
      const float bank = std::abs(turnDeg) > 1e-3f ? p.bank * bankSign * std::sin(kPi * t) : 0.0f;
      const float w = w0 + (targetWidth - w0) * ease(t);
      push(index, height(t), std::atan(slope(t)) * kRadToDeg, bank, w, curvature, surfaceAt(t),
           p.kind == PieceKind::Curve);
    }
    width = targetWidth;
  }
};

}  // namespace

void RoadPiece::describe(TypeBuilder<RoadPiece>& t) {
  t.field("kind", &RoadPiece::kind)
      .field("length", &RoadPiece::length)
      .field("angle", &RoadPiece::angle)
      .field("radius", &RoadPiece::radius)
      .field("climb", &RoadPiece::climb)
      .field("height", &RoadPiece::height)
      .field("gap", &RoadPiece::gap)
      .field("bank", &RoadPiece::bank)
      .field("width", &RoadPiece::width)
      .field("speed", &RoadPiece::speed)
      .field("offset", &RoadPiece::offset)
      .field("ahead", &RoadPiece::ahead)
      .field("turn", &RoadPiece::turn)
      .field("side", &RoadPiece::side)
      .field("fit", &RoadPiece::fit)
      .field("object", &RoadPiece::object);
}

Vec3 RoadSample::flatForward() const { return flatDir(yaw); }

Vec3 RoadSample::forward() const {
  const float p = pitch * kDegToRad;
  return flatDir(yaw) * std::cos(p) + Vec3(0.0f, std::sin(p), 0.0f);
}

// A positive bank lowers the right-hand edge. Pitch plays no part here.
Vec3 RoadSample::right() const {
  const float a = yaw * kDegToRad, b = bank * kDegToRad;
  return Vec3(std::cos(a), 0.0f, -std::sin(a)) * std::cos(b) - Vec3(0.0f, std::sin(b), 0.0f);
}

// The order of the cross product matters: swapped, it would point down. It is normalized because
// on road that both climbs and leans the two vectors are not quite perpendicular, and their
// product is shorter than 1.
Vec3 RoadSample::up() const { return glm::normalize(glm::cross(forward(), right())); }

// `across` is negative to the left, so half the width either way gives the edges. `above` follows
// the road's tilted normal, not the world's vertical.
Vec3 RoadSample::at(float across, float above) const { return position + right() * across + up() * above; }

// Distances beyond either end give the end sample, and an empty layout gives a default one.
// Position, angles and width are blended; the rest comes from the later sample, which describes
// the segment that `s` lies in.
RoadSample RoadLayout::sampleAt(float s) const {
  if (samples.empty()) return {};
  if (s <= samples.front().s) return samples.front();
  if (s >= samples.back().s) return samples.back();
  // The two checks above keep `s` strictly inside the range, so the search cannot return begin()
  // or end(), and both `*it` and `*(it - 1)` exist.
  const auto it = std::lower_bound(samples.begin(), samples.end(), s,
                                   [](const RoadSample& a, float v) { return a.s < v; });
  const RoadSample& b = *it;
  const RoadSample& a = *(it - 1);
  const float span = b.s - a.s;
  const float t = span > 1e-6f ? (s - a.s) / span : 1.0f;
  RoadSample r = b;
  r.s = s;
  r.position = glm::mix(a.position, b.position, t);
  r.yaw = a.yaw + deltaAngle(a.yaw, b.yaw) * t;
  r.pitch = a.pitch + (b.pitch - a.pitch) * t;
  r.bank = a.bank + (b.bank - a.bank) * t;
  r.width = a.width + (b.width - a.width) * t;
  return r;
}

// Null when the piece left no placement. The pointer leads into `placements` and lasts only as
// long as that vector is unchanged.
const Placement* RoadLayout::placementOf(int piece) const {
  for (const Placement& p : placements)
    if (p.piece == piece) return &p;
  return nullptr;
}

// Returns inclusive index pairs. Surfaces None, Road, Road, None, Road give (0, 2) and (3, 4):
// sample 3 ends the gap, yet it is also where the next stretch begins.
std::vector<std::pair<int, int>> RoadLayout::stretches() const {
  std::vector<std::pair<int, int>> out;
  int start = -1;
  for (int i = 1; i < static_cast<int>(samples.size()); ++i) {
    const Surface k = samples[static_cast<std::size_t>(i)].surface;
    const bool drawn = k == Surface::Road || k == Surface::Ramp;
    if (drawn && start < 0) start = i - 1;
    if (!drawn && start >= 0) {
      out.emplace_back(start, i - 1);
      start = -1;
    }
  }
  if (start >= 0) out.emplace_back(start, static_cast<int>(samples.size()) - 1);
  return out;
}

// Compares each sample with the later ones, so the cost grows with the square of the count. With
// 12 m of width at both samples `reach` is 14 m, and pairs less than 28 m apart along the road are
// skipped as neighbours.
std::vector<std::pair<float, float>> selfOverlaps(const RoadLayout& layout, float headroom) {
  std::vector<std::pair<float, float>> out;
  const auto& xs = layout.samples;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    for (std::size_t j = i + 1; j < xs.size(); ++j) {
      const RoadSample& a = xs[i];
      const RoadSample& b = xs[j];
      const float reach = (a.width + b.width) * 0.5f + 2.0f;  // both halves and a barrier each
      if (b.s - a.s < reach * 2.0f) continue;                  // neighbours along the road
      if (std::abs(a.position.y - b.position.y) >= headroom) continue;
      const float dx = a.position.x - b.position.x, dz = a.position.z - b.position.z;
      if (dx * dx + dz * dz < reach * reach) {
        out.emplace_back(a.s, b.s);
        break;  // one report per sample is enough
      }
    }
  }
  return out;
}

// Lays the road in its own space, from the origin towards +z. Markers wait for a second pass
// because a zone's length or an `ahead` distance can reach road that later pieces have yet to lay.
RoadLayout layOutRoad(const std::vector<RoadPiece>& pieces, const RoadShape& shape) {
  RoadLayout out;
  Walker w{out, shape.barriers, Vec3(0.0f), 0.0f, 0.0f, clampTo(shape.width, 1.0f, 100.0f)};
  // This starting sample gives the first piece its t = 0, and lets a lift that comes first read
  // its foot from `back()`.
  w.push(-1, 0.0f, 0.0f, 0.0f, w.width, 0.0f, Surface::None, false);

  struct Marker {
    int piece;
    float s;
  };
  std::vector<Marker> markers;

  for (int i = 0; i < static_cast<int>(pieces.size()) && out.samples.size() < kMaxSamples; ++i) {
    const RoadPiece p = sensible(pieces[static_cast<std::size_t>(i)]);
    const float h0 = w.pos.y;
    const float targetWidth = p.width > 0.5f ? p.width : w.width;
    const auto noSlope = [](float) { return 0.0f; };
    const auto road = [](float) { return Surface::Road; };
    switch (p.kind) {
      case PieceKind::Straight:
      case PieceKind::Curve: {
        const bool curve = p.kind == PieceKind::Curve;
        const float radius = std::max(p.radius, 5.0f);
        const float length = curve ? radius * std::abs(p.angle) * kDegToRad : std::max(p.length, 0.0f);
        // Also protects the divisions by `length` in the slope and the curvature. A curve with no
        // angle ends here and lays nothing.
        if (length < 1e-3f) break;
        const float climb = p.climb;
        w.walk(i, p, length, curve ? p.angle : 0.0f, targetWidth,
               [=](float t) { return h0 + climb * ease(t); },
               [=](float t) { return climb * easeSlope(t) / length; }, road);
        break;
      }
      case PieceKind::Ramp: {
        const float length = std::max(p.length, 1.0f);
        const float rise = p.height;
        const std::size_t first = out.samples.size();
        // Climbs in a straight line, not eased, so the slope is still full at the lip: 3 m over 12
        // m leaves at about 14 degrees.
        w.walk(i, p, length, 0.0f, targetWidth, [=](float t) { return h0 + rise * t; },
               [=](float) { return rise / length; }, [](float) { return Surface::Ramp; });
        // A jump ramp is a block standing on the road; a ramp the road goes on from is a slope.
        if (p.gap > 0.0f)
          for (std::size_t k = first; k < out.samples.size(); ++k)
            out.samples[k].rampRise = out.samples[k].position.y - h0;
        if (p.gap > 0.0f) {
          JumpPlan jump;
          jump.piece = i;
          // Copied before the gap is walked; afterwards `back()` is the landing.
          jump.lip = out.samples.back();
          // The landing height is measured from the ramp's foot, not its lip. With the foot at 10,
          // `height` 3 and `climb` -2, the lip is at 13 and the landing at 8, so `air.climb` is
          // -5.
          const float gap = p.gap, lipH = h0 + rise, landH = h0 + p.climb;
          RoadPiece air = p;
          air.climb = landH - lipH;
          air.bank = 0.0f;
          // These samples run straight from lip to landing and only carry the centre line over the
          // gap; the arc of the flight comes from `jumpFlight`.
          w.walk(i, air, gap, 0.0f, w.width, [=](float t) { return lipH + (landH - lipH) * t; }, noSlope,
                 [](float) { return Surface::None; });
          out.samples.back().pitch = 0.0f;  // the landing road is level
          jump.landing = out.samples.back();
          out.jumps.push_back(jump);
        }
        break;
      }
      case PieceKind::Gap: {
        const float length = std::max(p.length, 1.0f);
        const float climb = p.climb;
        w.walk(i, p, length, 0.0f, w.width, [=](float t) { return h0 + climb * t; }, noSlope,
               [](float) { return Surface::None; });
        out.samples.back().pitch = 0.0f;
        break;
      }
      case PieceKind::Lift: {
        LiftPlan lift;
        lift.piece = i;
        lift.foot = out.samples.back();
        lift.length = std::max(p.length, 1.0f);
        lift.climb = p.climb;
        // At the last step t is n / n, exactly 1, so only the final sample is raised to `top`.
        // `stretches` starts the next run at that sample, which puts the road beyond the lift at
        // the upper level.
        const float top = h0 + p.climb;
        // The platform's stretch stays at the foot; the road goes on from the top at its far end.
        w.walk(i, p, lift.length, 0.0f, w.width, [=](float t) { return t < 1.0f ? h0 : top; }, noSlope,
               [](float) { return Surface::Lift; });
        out.lifts.push_back(lift);
        break;
      }
      case PieceKind::Barriers:
        // Affects the pieces that follow; samples already laid keep their barriers.
        w.barriers = p.side;
        break;
      case PieceKind::Checkpoint:
      case PieceKind::Place:
      case PieceKind::Zone:
      case PieceKind::Parking:
        markers.push_back({i, w.s});
        break;
    }
    // `walk` leaves `pos.y` alone, so without this the next piece would take its `h0` from the
    // height before this one.
    if (consumes(p.kind)) w.pos.y = out.samples.back().position.y;
  }

  for (const Marker& m : markers) {
    const RoadPiece p = sensible(pieces[static_cast<std::size_t>(m.piece)]);
    Placement pl;
    pl.piece = m.piece;
    if (p.kind == PieceKind::Zone) {
      // A zone is laid straight from its start to its end, centred between them.
      const float len = std::max(p.length, 0.5f);
      const RoadSample a = out.sampleAt(m.s), b = out.sampleAt(m.s + len);
      const Vec3 mid = (a.position + b.position) * 0.5f;
      const Vec3 d = b.position - a.position;
      const Vec3 flatD(d.x, 0.0f, d.z);
      // Both ends can fall on the same spot, as when the zone starts at the end of the road; the
      // direction between them is then undefined and the road's heading is used.
      pl.yaw = glm::length(flatD) > 1e-3f ? yawOf(flatD) : a.yaw;
      pl.pitch = 0.0f;
      const float a0 = pl.yaw * kDegToRad;
      pl.position = mid + Vec3(std::cos(a0), 0.0f, -std::sin(a0)) * p.offset;
      // The straight distance, which on a curve is less than the road covered: a whole 90 degree
      // curve of radius 50 is 78.5 m of road but gives a zone 70.7 m long.
      pl.length = glm::length(d);
      pl.width = std::max(a.width, b.width);
      pl.s = m.s;
    } else {
      const RoadSample a = out.sampleAt(m.s + p.ahead);
      const float a0 = a.yaw * kDegToRad;
      // Shifted sideways by the road's heading, before `turn` is added, so turning an object does
      // not move it.
      pl.position = a.position + Vec3(std::cos(a0), 0.0f, -std::sin(a0)) * p.offset;
      pl.yaw = a.yaw + p.turn;
      pl.pitch = a.pitch;
      pl.width = a.width;
      pl.s = a.s;
    }
    out.placements.push_back(pl);
  }
  return out;
}

// The landing points lie 6 m and 14 m past the gap. If the road stops sooner, `sampleAt` holds
// them at its end, where they may coincide.
JumpFlight jumpFlight(const RoadLayout& layout, const JumpPlan& j) {
  constexpr float kFlightClearance = 0.6f;  // metres the flight's points keep above the surface
  JumpFlight f;
  const Vec3 up(0, kFlightClearance, 0);
  f.lip = j.lip.position + up;
  f.land = layout.sampleAt(j.landing.s + 6.0f).position + up;
  f.on = layout.sampleAt(j.landing.s + 14.0f).position + up;
  const float gap = glm::length(Vec2(f.land.x - f.lip.x, f.land.z - f.lip.z));
  // The average heights cancel out, leaving the higher end plus 2 m plus 0.16 of the distance.
  // With the ends at 3.6 and 0.6 and 26 m between them, the apex is at 3.6 + 2 + 4.16 = 9.76.
  f.apex = (f.lip + f.land) * 0.5f +
           Vec3(0, std::max(f.lip.y, f.land.y) - (f.lip.y + f.land.y) * 0.5f + 2.0f + gap * 0.16f, 0);
  // From the left of the road at the middle of the flight, and ahead of the landing looking back.
  const Vec3 side = -j.lip.right();
  f.camera = f.apex + side * 30.0f + Vec3(0, 6.0f, 0);
  f.landingView = f.land + j.lip.flatForward() * 26.0f + side * 10.0f + Vec3(0, 5.0f, 0);
  return f;
}

}  // namespace bd
