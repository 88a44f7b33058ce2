#pragma once
// SPDX-License-Identifier: Apache-2.0
// How the autopilot drives a route, apart from any scene: given the route's points and where the
// bus is, how fast it goes and which way it faces, the pedals and steering for this step. The
// autopilot feeds it the bus of the level; the benchmarks' bare physics copy feeds it its own
// chassis, so both drive the same route by the same rules. Units: metres, km/h, seconds.
#include <vector>

#include <glm/glm.hpp>

namespace bd {

struct RouteStop {
  glm::vec3 position{0.0f};
  float yaw = 0.0f;     // degrees: the heading to stand in at a stop
  float speed = 60.0f;  // km/h from here to the next point
  bool stop = false;    // come to a standstill here
  float hold = 0.0f;    // seconds to stand before going on
};

struct RouteInput {
  float gas = 0, brake = 0, steer = 0, handbrake = 0;
};

class RouteDriver {
 public:
  RouteDriver() = default;
  RouteDriver(std::vector<RouteStop> points, float arrivalRadius)
      : m_points(std::move(points)), m_arrivalRadius(arrivalRadius) {}

  // `forward` is the bus's nose direction (any length, any tilt); `speedKmh` never negative;
  // `dt` the step's seconds of game time.
  RouteInput drive(const glm::vec3& position, const glm::vec3& forward, float speedKmh, float dt);

  const std::vector<RouteStop>& points() const { return m_points; }
  float arrivalRadius() const { return m_arrivalRadius; }
  int targetIndex() const { return m_index; }
  bool finished() const { return m_finished; }

 private:
  std::vector<RouteStop> m_points;
  float m_arrivalRadius = 5.0f;
  int m_index = 0;
  bool m_finished = false;
  float m_heldFor = 0.0f;
};

}  // namespace bd
