// SPDX-License-Identifier: Apache-2.0
#include "platform/road/road_route.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

RouteWaypointPlan pointAt(const RoadSample& x, float speed) {
  RouteWaypointPlan p;
  p.position = x.position;
  p.yaw = x.yaw;
  p.speed = speed;
  p.s = x.s;
  return p;
}

}  // namespace

float liftTravelSeconds(float climb, const RouteOptions& o) {
  return o.liftWait + std::abs(climb) / std::max(o.liftRiseSpeed, 0.1f);
}

std::vector<RouteWaypointPlan> planRoute(const RoadLayout& layout, const std::vector<RoadPiece>& pieces,
                                         const RouteOptions& o) {
  std::vector<RouteWaypointPlan> route;
  const auto& xs = layout.samples;
  if (xs.size() < 2) return route;

  // Where the route ends: standing in the parking bay, or short of the wall at the road's end.
  const Placement* bay = nullptr;
  for (const Placement& pl : layout.placements)
    if (pieces[static_cast<std::size_t>(pl.piece)].kind == PieceKind::Parking) bay = &pl;
  const float endS = bay ? bay->s : std::max(0.0f, layout.length() - 12.0f);

  auto limitAt = [&](const RoadSample& x) {
    float v = o.cruiseSpeed;
    if (x.curvature > 1e-5f) v = std::min(v, std::sqrt(o.cornerGrip / x.curvature) * 3.6f);
    if (x.piece >= 0) {
      const RoadPiece& p = pieces[static_cast<std::size_t>(x.piece)];
      if (p.speed > 0.0f) v = std::min(v, p.speed);
    }
    for (const Placement& pl : layout.placements) {
      const RoadPiece& p = pieces[static_cast<std::size_t>(pl.piece)];
      if (p.kind == PieceKind::Zone && p.speed > 0.0f && x.s >= pl.s - 2.0f && x.s <= pl.s + pl.length)
        v = std::min(v, p.speed);
    }
    for (const JumpPlan& j : layout.jumps)
      if (x.s >= j.lip.s - o.runUp && x.s <= j.lip.s + 0.5f) v = std::max(v, o.jumpSpeed);
    for (const LiftPlan& l : layout.lifts)
      if (x.s >= l.foot.s - 25.0f && x.s <= l.foot.s + 0.5f) v = std::min(v, 12.0f);
    if (bay && x.s >= bay->s - 30.0f) v = std::min(v, 18.0f);
    return v;
  };

  float last = -1e9f;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const RoadSample& x = xs[i];
    if (x.s > endS) break;
    if (x.surface == Surface::Lift) {
      // One point at the middle of the platform: stand there while it climbs.
      for (const LiftPlan& l : layout.lifts)
        if (x.piece == l.piece && (route.empty() || route.back().hold <= 0.0f || route.back().s < l.foot.s)) {
          // Its speed is the one to drive off with once the platform is at the top.
          RouteWaypointPlan p = pointAt(layout.sampleAt(l.foot.s + l.length * 0.5f), 20.0f);
          p.position.y = l.foot.position.y;
          p.hold = liftTravelSeconds(l.climb, o) + 1.0f;
          route.push_back(p);
          last = p.s;
        }
      continue;
    }
    if (!hasSurface(x.surface)) continue;
    // A jump's lip and the end of every stretch are always points; the rest every `spacing` metres.
    const bool stretchEnd = i + 1 == xs.size() || !hasSurface(xs[i + 1].surface);
    if (x.s - last < o.spacing && !stretchEnd) continue;
    route.push_back(pointAt(x, limitAt(x)));
    last = x.s;
  }
  // The last point: the bay (lined up with it) or the road's end.
  RouteWaypointPlan end;
  if (bay) {
    end.position = bay->position;
    end.yaw = bay->yaw;
    end.s = bay->s;
  } else {
    end = pointAt(layout.sampleAt(endS), 0.0f);
  }
  end.speed = 0.0f;
  end.stop = true;
  while (!route.empty() && route.back().s > end.s - 3.0f) route.pop_back();
  route.push_back(end);

  // Backwards: slow enough at every point to brake in time for the next (m/s internally).
  for (int i = static_cast<int>(route.size()) - 2; i >= 0; --i) {
    RouteWaypointPlan& a = route[static_cast<std::size_t>(i)];
    const RouteWaypointPlan& b = route[static_cast<std::size_t>(i + 1)];
    if (a.hold > 0.0f) continue;
    const float vb = (b.hold > 0.0f || b.stop) ? 0.0f : b.speed / 3.6f;
    const float d = glm::length(Vec2(b.position.x - a.position.x, b.position.z - a.position.z));
    const float reach = std::sqrt(vb * vb + 2.0f * o.braking * d) * 3.6f;
    // A jump's run-up is kept fast: the road before it must leave room to get up to speed.
    bool runUp = false;
    for (const JumpPlan& j : layout.jumps)
      if (a.s >= j.lip.s - o.runUp && a.s <= j.lip.s + 0.5f) runUp = true;
    if (!runUp) a.speed = std::min(a.speed, reach);
  }
  return route;
}

}  // namespace bd
