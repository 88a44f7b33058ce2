#pragma once
// SPDX-License-Identifier: Apache-2.0
// The parabolic path follower: flies a target (the bus) along smooth parabolic arcs through the
// children of its points root, in name order, at a travel speed, with a speed curve that maps the
// fraction of the flight elapsed to the fraction of the path covered. While the game reports a
// failure (a second-chance panel is up) the flight holds still. At the end it runs its completion
// actions and tells the game the flight has ended.
#include "platform/core/action_list.h"
#include "platform/core/curve.h"
#include "platform/core/registry.h"
#include "platform/path/parabolic_path.h"

#include <functional>

namespace bd {

class EnginePart;

struct PathGameLink {
  std::function<bool()> holdStill;     // the flight stands still while this is true
  std::function<void()> flightEnded;   // after the completion actions
  static PathGameLink& get();
  static EnginePart enginePart();
};

class ParabolicPathFollower : public Behaviour {
 public:
  Ref<Transform> pointsRoot;          // whose children are the points; empty: this object
  float speed = 20.0f;                // m/s along the arcs
  Curve speedCurve = Curve::linear();  // fraction of the flight elapsed -> fraction covered
  Ref<Transform> target;              // what is flown
  bool faceAlongPath = true;          // turn the target along the arc
  ActionList OnComplete;

  // Rebuilds the arcs from the points' current positions, puts the target at the first point and
  // starts the flight.
  void Follow();
  // Where the points stand now, in flight order (what Follow would fly through).
  std::vector<glm::vec3> pointPositions() const;
  bool flying() const { return m_flying; }
  float flightTime() const { return m_clock; }
  float duration() const { return m_path.duration(); }
  const path::ParabolicPath& path() const { return m_path; }

  void onFrame() override;
  static void describe(TypeBuilder<ParabolicPathFollower>& t);

 private:
  void place(float pathTime);
  void land();
  path::ParabolicPath m_path;
  float m_clock = 0.0f;
  bool m_flying = false;
};

void registerPathFollower();

}  // namespace bd
