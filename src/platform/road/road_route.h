#pragma once
// SPDX-License-Identifier: Apache-2.0
// The autopilot's route along a laid-out road: a point every few metres of surface with the speed
// to hold there. Speeds come from the road itself (the cruise speed on straights, what the grip
// allows round each curve, a run-up fast enough for every jump, a crawl onto each lift) and from
// the pieces' own limits and the zones' speeds; a backward pass then makes every point slow enough
// to brake in time for the next. The route ends standing in the parking bay, or at the road's end.
#include "platform/road/road_plan.h"

#include <vector>

namespace bd {

struct RouteOptions {
  float cruiseSpeed = 75.0f;  // km/h on straights
  float cornerGrip = 2.6f;    // m/s² of sideways acceleration allowed in curves
  float braking = 2.0f;       // m/s² the route plans its slowing down with
  float jumpSpeed = 62.0f;    // km/h over every jump ramp and its run-up
  float runUp = 45.0f;        // metres before a jump's lip held at jumpSpeed
  float liftRiseSpeed = 1.4f; // m/s the lifts climb (their animation is made to match)
  float liftWait = 1.5f;      // seconds a lift waits before it climbs
  float spacing = 6.0f;       // metres between points
};

struct RouteWaypointPlan {
  Vec3 position{0.0f};  // road space, on the surface
  float yaw = 0.0f;
  float speed = 0.0f;  // km/h from here to the next point (from a lift: once it is at the top)
  bool stop = false;   // stand still here (the end of the route)
  float hold = 0.0f;   // seconds to stand here before going on (a lift)
  float s = 0.0f;
};

std::vector<RouteWaypointPlan> planRoute(const RoadLayout& layout, const std::vector<RoadPiece>& pieces,
                                         const RouteOptions& options);

// How long a lift takes from the bus driving on until it stands at the top, seconds.
float liftTravelSeconds(float climb, const RouteOptions& options);

}  // namespace bd
