// SPDX-License-Identifier: Apache-2.0
#include "platform/path/follower/parabolic_path_follower.h"

#include "platform/core/installed.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <algorithm>

namespace bd {

namespace {
// Flies a target along a path that is fixed when the flight starts. Follow builds the path and
// resets the clock, onFrame advances the clock and has place set the target, and the frame that
// passes the end lands it and runs the completion actions. The game's hooks sit in the shared
// PathGameLink, which the engine must make before a flight is stepped; each hook may be empty.
Installed<PathGameLink> g_link;  // made by the engine
}  // namespace

PathGameLink& PathGameLink::get() { return *g_link; }

EnginePart PathGameLink::enginePart() { return g_link.make(); }

std::vector<glm::vec3> ParabolicPathFollower::pointPositions() const {
  Transform* root = pointsRoot ? pointsRoot.get() : &transform();
  std::vector<Transform*> children;
  for (int i = 0; i < root->childCount(); ++i) children.push_back(root->child(i));
  // Names compare as text, so "P10" comes before "P2"; children with equal names keep their order
  // under the root.
  std::stable_sort(children.begin(), children.end(),
                   [](Transform* a, Transform* b) { return a->object()->name() < b->object()->name(); });
  std::vector<glm::vec3> points;
  for (Transform* c : children) points.push_back(c->position());
  return points;
}

void ParabolicPathFollower::Follow() {
  m_path = path::ParabolicPath(pointPositions(), speed);
  m_clock = 0.0f;
  m_flying = true;
  // Takes the vehicle out of its controller's hands for the flight; land gives it back.
  if (Transform* t = target.get())
    if (auto* vc = t->object()->getBehaviour<VehicleController>()) vc->setDrivenExternally(true);
  place(0.0f);
}

void ParabolicPathFollower::place(float pathTime) {
  Transform* t = target.get();
  // Without a target the clock still runs and the flight still completes.
  if (!t) return;
  t->setPosition(m_path.position(pathTime));
  if (faceAlongPath) {
    const Vec3 dir = m_path.tangent(pathTime);
    if (glm::length(dir) > 1e-5f) t->setRotation(lookRotation(dir));
  }
}

void ParabolicPathFollower::land() {
  Transform* t = target.get();
  if (!t) return;
  auto* vc = t->object()->getBehaviour<VehicleController>();
  if (!vc) return;
  vc->setDrivenExternally(false);
  // The bus keeps the flight's momentum as it touches down.
  if (Rigidbody* rb = vc->rigidbody()) rb->setVelocity(m_path.tangent(m_path.duration()) * m_path.speed());
}

void ParabolicPathFollower::onFrame() {
  if (!m_flying) return;
  const PathGameLink& link = PathGameLink::get();
  // Returns before the clock moves, so the flight resumes where it stopped.
  if (link.holdStill && link.holdStill()) return;
  m_clock += Time::deltaTime();
  const float d = m_path.duration();
  if (m_clock > d) {
    place(d);
    // Cleared before the completion actions, so an action that calls Follow starts a new flight
    // that is not switched off here.
    m_flying = false;
    land();
    OnComplete.run();
    if (link.flightEnded) link.flightEnded();
    return;
  }
  // With a duration of 4 s and the clock at 1 s, the curve is read at 0.25; if it gives 0.1, the
  // target is placed at path time 0.4 s. A path of zero duration counts as fully covered, which
  // avoids dividing by zero.
  const float covered = d > 0 ? std::clamp(speedCurve.evaluate(m_clock / d), 0.0f, 1.0f) : 1.0f;
  place(covered * d);
}

void ParabolicPathFollower::describe(TypeBuilder<ParabolicPathFollower>& t) {
  t.field("pointsRoot", &ParabolicPathFollower::pointsRoot)
      .field("speed", &ParabolicPathFollower::speed)
      .field("speedCurve", &ParabolicPathFollower::speedCurve)
      .field("target", &ParabolicPathFollower::target)
      .field("faceAlongPath", &ParabolicPathFollower::faceAlongPath)
      .field("OnComplete", &ParabolicPathFollower::OnComplete)
      .property("flying", &ParabolicPathFollower::flying)
      .property("flightTime", &ParabolicPathFollower::flightTime)
      .op("Follow", &ParabolicPathFollower::Follow);
}

void registerPathFollower() { Registry::get().add<ParabolicPathFollower>("ParabolicPathFollower"); }

}  // namespace bd
