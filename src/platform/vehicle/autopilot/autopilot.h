#pragma once
// SPDX-License-Identifier: Apache-2.0
// The autopilot: drives a bus along a level's route through the vehicle controller's own inputs
// (gas, brake, steering), as a player would; it never moves the bus directly. A route is an object
// with a Route behaviour whose children, in order, are the points to pass; a RoutePoint on a point
// sets the speed to hold there (km/h) or makes it a place to stop (a parking bay).
#include "platform/core/registry.h"
#include "platform/vehicle/autopilot/route_driver.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <optional>
#include <vector>

namespace bd {

class EnginePart;

class RoutePoint : public Behaviour {
 public:
  float targetSpeed = 60.0f;  // km/h to hold from here to the next point
  bool stop = false;          // come to a standstill here, lined up with the point's heading
  float holdSeconds = 0.0f;   // stand still this long before going on (wait for a platform)
  static void describe(TypeBuilder<RoutePoint>& t);
};

// One point of a route laid by code, in world space.
struct RouteWaypoint {
  Vec3 position{0, 0, 0};
  float yaw = 0.0f;           // degrees: the heading to stand in at a stop
  float targetSpeed = 60.0f;  // km/h from here to the next point
  bool stop = false;
  float holdSeconds = 0.0f;
};

class Route : public Behaviour {
 public:
  float arrivalRadius = 5.0f;  // metres: a point counts as reached this close
  std::vector<RouteWaypoint> waypoints;  // set by code; when empty, the children are the points
  static void describe(TypeBuilder<Route>& t);
};

class Autopilot {
 public:
  static Autopilot& get();
  static EnginePart enginePart();

  // Takes over the bus's inputs (the player's, and any `drive` override) until disengaged.
  void engage();
  void disengage();
  bool engaged() const { return m_engaged; }

  // The inputs for this step; also what the vehicle controller asks for while engaged.
  DriveInput compute(const VehicleController& bus);

  // The route being followed: the first active Route in the loaded scenes.
  Route* route() const;
  int targetIndex() const { return m_driver.targetIndex(); }
  bool finished() const { return m_driver.finished(); }
  void reset();
  // The route's points in the world as the autopilot drives them (empty before it found one).
  const RouteDriver& driver() const { return m_driver; }
  // The points of a route, in the world.
  static std::vector<RouteStop> points(const Route& r);

 private:
  bool m_engaged = false;
  Ref<Route> m_route;
  RouteDriver m_driver;  // the route's points, taken when it was found, and the way along them
  std::function<DriveInput(const VehicleController&)> m_previous;
};

void registerAutopilot();

}  // namespace bd
