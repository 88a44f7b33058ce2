#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small worlds built in code for the physics tests: floors, boxes, spheres and a step recorder.
#include <vector>

#include "platform/physics/physics_world.h"

namespace bd::phys::test {

constexpr float kStep = 0.02f;  // the runtime's fixed step, seconds

inline BodyId addBox(World& w, const glm::vec3& pos, const glm::vec3& half, MotionType motion,
                     int layer = 0, bool trigger = false, float mass = 1.0f) {
  BodyDesc d;
  d.shapes.push_back(Shape::box(half));
  d.motion = motion;
  d.position = pos;
  d.layer = layer;
  d.trigger = trigger;
  d.mass = mass;
  return w.createBody(d);
}

inline BodyId addSphere(World& w, const glm::vec3& pos, float radius, MotionType motion, int layer = 0,
                        bool trigger = false) {
  BodyDesc d;
  d.shapes.push_back(Shape::sphere(radius));
  d.motion = motion;
  d.position = pos;
  d.layer = layer;
  d.trigger = trigger;
  return w.createBody(d);
}

// A static floor whose top face is at height y.
inline BodyId addFloor(World& w, float y, int layer = 0, float half = 50.0f) {
  return addBox(w, {0, y - 0.5f, 0}, {half, 0.5f, half}, MotionType::Static, layer);
}

// Steps the world and keeps every report, step by step.
struct Recorder {
  struct Step {
    std::vector<TriggerEvent> triggers;
    std::vector<ContactEvent> contacts;
  };
  std::vector<Step> steps;

  void step(World& w, int n = 1) {
    for (int i = 0; i < n; ++i) {
      w.step(kStep);
      steps.push_back({w.triggerEvents(), w.contactEvents()});
    }
  }
  // Phases of the trigger pair (trigger, other) over the recorded steps, one entry per event.
  std::vector<Phase> triggerPhases(BodyId trigger, BodyId other) const {
    std::vector<Phase> out;
    for (const auto& s : steps)
      for (const auto& e : s.triggers)
        if (e.trigger == trigger && e.other == other) out.push_back(e.phase);
    return out;
  }
  std::vector<Phase> contactPhases(BodyId a, BodyId b) const {
    std::vector<Phase> out;
    for (const auto& s : steps)
      for (const auto& e : s.contacts)
        if (e.a == a && e.b == b) out.push_back(e.phase);
    return out;
  }
};

// Enter, then `stays` Stays, then Exit; the shape every finished overlap must have.
inline std::vector<Phase> overlap(std::size_t stays, bool exited) {
  std::vector<Phase> p{Phase::Enter};
  p.insert(p.end(), stays, Phase::Stay);
  if (exited) p.push_back(Phase::Exit);
  return p;
}

}  // namespace bd::phys::test
