// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/autopilot/autopilot.h"

#include "platform/core/installed.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

constexpr float kBrakingDecel = 3.0f;  // m/s² the autopilot plans its slowing-down with

Vec3 flat(const Vec3& v) { return {v.x, 0.0f, v.z}; }

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(flat(b - a)); }

}  // namespace

void RoutePoint::describe(TypeBuilder<RoutePoint>& t) {
  t.field("targetSpeed", &RoutePoint::targetSpeed).field("stop", &RoutePoint::stop).field("holdSeconds", &RoutePoint::holdSeconds);
}

void Route::describe(TypeBuilder<Route>& t) { t.field("arrivalRadius", &Route::arrivalRadius); }

namespace {
Installed<Autopilot> g_autopilot;  // made by the engine
}  // namespace

Autopilot& Autopilot::get() { return *g_autopilot; }

EnginePart Autopilot::enginePart() { return g_autopilot.adopt(std::unique_ptr<Autopilot>(new Autopilot())); }

void Autopilot::engage() {
  if (m_engaged) return;
  m_engaged = true;
  reset();
  m_previous = VehicleController::playerInput();
  VehicleController::setInputOverride(std::nullopt);
  VehicleController::playerInput() = [this](const VehicleController& bus) { return compute(bus); };
}

void Autopilot::disengage() {
  if (!m_engaged) return;
  m_engaged = false;
  VehicleController::playerInput() = m_previous;
  m_previous = nullptr;
}

void Autopilot::reset() {
  m_index = 0;
  m_finished = false;
  m_heldFor = 0.0f;
  m_route.reset();
}

Route* Autopilot::route() const {
  for (Route* r : findObjectsOfType<Route>())
    if (r->isActiveAndEnabled()) return r;
  return nullptr;
}

std::vector<Autopilot::Point> Autopilot::points(const Route& r) const {
  std::vector<Point> out;
  if (!r.waypoints.empty()) {
    for (const RouteWaypoint& w : r.waypoints) out.push_back({w.position, w.yaw, w.targetSpeed, w.stop, w.holdSeconds});
    return out;
  }
  Transform& root = r.transform();
  float speed = 60.0f;
  for (int i = 0; i < root.childCount(); ++i) {
    Transform* c = root.child(i);
    Point p{c->position(), c->eulerAngles().y, speed, false, 0.0f};
    if (auto* rp = c->object()->getBehaviour<RoutePoint>()) {
      p.speed = speed = rp->targetSpeed;
      p.stop = rp->stop;
      p.hold = rp->holdSeconds;
    }
    out.push_back(p);
  }
  return out;
}

DriveInput Autopilot::compute(const VehicleController& bus) {
  DriveInput in;
  // The route is looked up again only when the one being followed goes away (a new level).
  Route* r = m_route.get();
  if (!r || !r->isActiveAndEnabled()) {
    r = route();
    if (!r) {
      in.handbrake = 1.0f;
      return in;
    }
    reset();
    m_route = r;
    m_points = points(*r);
  }
  const std::vector<Point>& pts = m_points;
  if (pts.empty() || bus.drivenExternally()) return in;

  const Transform& t = bus.transform();
  const Vec3 pos = t.position();
  Vec3 fwd = flat(t.forward());
  fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  const Vec3 right(fwd.z, 0.0f, -fwd.x);  // the bus's +X side on the ground
  const float speed = bus.speed();
  const float dt = Time::fixedDeltaTime();

  // Move on past the points already reached.
  const int n = static_cast<int>(pts.size());
  while (m_index < n) {
    const Point& p = pts[static_cast<std::size_t>(m_index)];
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
    bool passed = d < r->arrivalRadius;
    if (!passed && m_index + 1 < n) {
      // Past the point along the way to the next one, and close to the line.
      const Vec3 along = flat(pts[static_cast<std::size_t>(m_index + 1)].position - p.position);
      if (glm::length(along) > 1e-3f && glm::dot(flat(pos - p.position), glm::normalize(along)) > 0.0f &&
          d < r->arrivalRadius * 4.0f)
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
  const Point& target = pts[static_cast<std::size_t>(m_index)];
  const float toTarget = flatDistance(pos, target.position);

  // Aim at a point ahead on the route, further at higher speeds.
  const float lookahead = std::clamp(speed / 3.6f * 0.9f, 7.0f, 22.0f);
  Vec3 aim = target.position;
  if (!target.stop && toTarget < lookahead && m_index + 1 < n) {
    const Vec3 next = pts[static_cast<std::size_t>(m_index + 1)].position;
    const Vec3 seg = flat(next - target.position);
    const float len = glm::length(seg);
    if (len > 1e-3f) aim = target.position + seg / len * std::min(len, lookahead - toTarget);
  }
  const Vec3 dir = flat(aim - pos);
  float angle = 0.0f;
  if (glm::length(dir) > 1e-3f) angle = std::atan2(glm::dot(right, dir), glm::dot(fwd, dir)) * kRadToDeg;
  in.steer = std::clamp(angle / 28.0f, -1.0f, 1.0f);

  // The speed to hold: this stretch's, no faster than lets the bus slow down for what comes next.
  const Point& from = pts[static_cast<std::size_t>(std::max(0, m_index - 1))];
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

void registerAutopilot() {
  Registry::get().add<RoutePoint>("RoutePoint");
  Registry::get().add<Route>("Route");
}

}  // namespace bd
