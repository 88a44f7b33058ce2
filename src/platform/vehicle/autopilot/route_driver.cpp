// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/autopilot/route_driver.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

constexpr float kBrakingDecel = 3.0f;  // m/s² the autopilot plans its slowing-down with
constexpr float kDegreesPerRadian = 57.29577951308232f;

glm::vec3 flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

float flatDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(flat(b - a)); }

}  // namespace

RouteInput RouteDriver::drive(const glm::vec3& pos, const glm::vec3& forward, float speed, float dt) {
  RouteInput in;
  const std::vector<RouteStop>& pts = m_points;
  if (pts.empty()) return in;
  glm::vec3 fwd = flat(forward);
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
  const glm::vec3 right(fwd.z, 0.0f, -fwd.x);  // the bus's +X side on the ground

  // Move on past the points already reached.
  const int n = static_cast<int>(pts.size());
  while (m_index < n) {
    const RouteStop& p = pts[static_cast<std::size_t>(m_index)];
    const float d = flatDistance(pos, p.position);
    if (p.stop || p.hold > 0.0f) {
      if (d < 3.0f && speed < 1.0f) {  // standing at the point
        m_heldFor += dt;
        if (!p.stop && m_heldFor >= p.hold) {
          ++m_index;
          m_heldFor = 0.0f;
          continue;
        }
        if (p.stop && m_index == n - 1) m_finished = true;
        if (p.stop && m_index < n - 1 && m_heldFor >= p.hold) {
          ++m_index;
          m_heldFor = 0.0f;
          continue;
        }
      }
      break;
    }
    bool passed = d < m_arrivalRadius;
    if (!passed && m_index + 1 < n) {
      // Past the point along the way to the next one, and close to the line.
      const glm::vec3 along = flat(pts[static_cast<std::size_t>(m_index + 1)].position - p.position);
      if (glm::length(along) > 1e-3f && glm::dot(flat(pos - p.position), glm::normalize(along)) > 0.0f &&
          d < m_arrivalRadius * 4.0f)
        passed = true;
    }
    if (!passed) break;
    ++m_index;
  }
  if (m_index >= n) {
    m_finished = true;
    if (speed > 2.0f)
      in.brake = 1.0f;
    else
      in.handbrake = 1.0f;
    return in;
  }
  const RouteStop& target = pts[static_cast<std::size_t>(m_index)];
  const float toTarget = flatDistance(pos, target.position);

  // Aim at a point ahead on the route, further at higher speeds.
  const float lookahead = std::clamp(speed / 3.6f * 0.9f, 7.0f, 22.0f);
  glm::vec3 aim = target.position;
  if (!target.stop && toTarget < lookahead && m_index + 1 < n) {
    const glm::vec3 next = pts[static_cast<std::size_t>(m_index + 1)].position;
    const glm::vec3 seg = flat(next - target.position);
    const float len = glm::length(seg);
    if (len > 1e-3f) aim = target.position + seg / len * std::min(len, lookahead - toTarget);
  }
  const glm::vec3 dir = flat(aim - pos);
  float angle = 0.0f;
  if (glm::length(dir) > 1e-3f) angle = std::atan2(glm::dot(right, dir), glm::dot(fwd, dir)) * kDegreesPerRadian;
  in.steer = std::clamp(angle / 28.0f, -1.0f, 1.0f);

  // The speed to hold: this stretch's, no faster than lets the bus slow down for what comes next.
  const RouteStop& from = pts[static_cast<std::size_t>(std::max(0, m_index - 1))];
  float wanted = m_index == 0 ? target.speed : from.speed;
  const float nextSpeed = (target.stop || target.hold > 0.0f) ? 0.0f : target.speed;
  const float reach = std::sqrt(std::max(0.0f, nextSpeed / 3.6f * nextSpeed / 3.6f + 2.0f * kBrakingDecel *
                                                                                           std::max(0.0f, toTarget - 1.0f))) * 3.6f;
  wanted = std::min(wanted, reach);
  if (std::abs(angle) > 30.0f) wanted = std::min(wanted, 25.0f);  // a sharp turn

  if ((target.stop || target.hold > 0.0f) && (toTarget < 2.5f || m_finished)) {
    // Stand at the point: the brake while rolling, then the handbrake (the brake pedal alone
    // backs a standing bus up).
    if (speed > 2.0f)
      in.brake = 1.0f;
    else
      in.handbrake = 1.0f;
    return in;
  }
  const float err = wanted - speed;
  if (err > 1.0f) {
    in.gas = std::clamp(err / 8.0f, 0.2f, 1.0f);
  } else if (err < -3.0f) {
    in.brake = std::clamp(-err / 15.0f, 0.15f, 1.0f);
  } else {
    in.gas = wanted > 1.0f ? 0.35f : 0.0f;  // hold the speed (letting go of the gas coasts hard)
  }
  return in;
}

}  // namespace bd
