// SPDX-License-Identifier: Apache-2.0
#include "platform/vehicle/autopilot/autopilot.h"

#include "platform/core/installed.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>

namespace bd {

void RoutePoint::describe(TypeBuilder<RoutePoint>& t) {
  t.field("targetSpeed", &RoutePoint::targetSpeed).field("stop", &RoutePoint::stop).field("holdSeconds", &RoutePoint::holdSeconds);
}

void Route::describe(TypeBuilder<Route>& t) { t.field("arrivalRadius", &Route::arrivalRadius); }

namespace {
Installed<Autopilot> g_autopilot;  // made by the engine
}  // namespace

Autopilot& Autopilot::get() { return *g_autopilot; }

EnginePart Autopilot::enginePart() { return g_autopilot.adopt(std::unique_ptr<Autopilot>(new Autopilot())); }

// The guard matters: a second pass would save the autopilot's own callback in m_previous, and
// disengage() would then put that back instead of the player's input.
void Autopilot::engage() {
  if (m_engaged) return;
  m_engaged = true;
  reset();
  m_previous = VehicleController::playerInput();
  VehicleController::setInputOverride(std::nullopt);
  VehicleController::playerInput() = [this](const VehicleController& bus) { return compute(bus); };
}

// The route and driver stay as they were, so targetIndex() and finished() still report the last
// run until engage() or reset() clears them.
void Autopilot::disengage() {
  if (!m_engaged) return;
  m_engaged = false;
  VehicleController::playerInput() = m_previous;
  m_previous = nullptr;
}

// With the route forgotten, the next compute() looks one up and starts it from a fresh driver.
void Autopilot::reset() {
  m_driver = RouteDriver();
  m_route.reset();
}

Route* Autopilot::route() const {
  for (Route* r : findObjectsOfType<Route>())
    if (r->isActiveAndEnabled()) return r;
  return nullptr;
}

// Waypoints set by code win outright; the children are read only when there are none.
std::vector<RouteStop> Autopilot::points(const Route& r) {
  std::vector<RouteStop> out;
  if (!r.waypoints.empty()) {
    for (const RouteWaypoint& w : r.waypoints) out.push_back({w.position, w.yaw, w.targetSpeed, w.stop, w.holdSeconds});
    return out;
  }
  Transform& root = r.transform();
  // A child without a RoutePoint inherits the speed of the one before it: if only the second of
  // three children has one, set to 30, the speeds are 60, 30, 30.
  float speed = 60.0f;
  for (int i = 0; i < root.childCount(); ++i) {
    Transform* c = root.child(i);
    RouteStop p{c->position(), c->eulerAngles().y, speed, false, 0.0f};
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
    // With no active route the bus is held on the handbrake, and the search runs again on the next
    // call.
    if (!r) {
      in.handbrake = 1.0f;
      return in;
    }
    // Must come before m_route is set, since it clears it.
    reset();
    m_route = r;
    // The points are a copy, so later changes to the route go unnoticed until it is looked up
    // again.
    m_driver = RouteDriver(points(*r), r->arrivalRadius);
  }
  if (m_driver.points().empty() || bus.drivenExternally()) return in;
  const Transform& t = bus.transform();
  const RouteInput ri = m_driver.drive(t.position(), t.forward(), bus.speed(), Time::fixedDeltaTime());
  return DriveInput{ri.gas, ri.brake, ri.steer, ri.handbrake};
}

void registerAutopilot() {
  Registry::get().add<RoutePoint>("RoutePoint");
  Registry::get().add<Route>("Route");
}

}  // namespace bd
