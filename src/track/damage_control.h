#pragma once
// SPDX-License-Identifier: Apache-2.0
// Damage, crashes and effects: contact at speed wears the bus's health down; crash effects, effect
// removal, props that a bus knocks loose, and blasts that set boards flying.
#include "platform/core/action_list.h"
#include "platform/core/registry.h"

#include <string>

namespace bd {

class Collider;
struct Contact;

// Turns persisting contact with this object at speed into lost health, at most one hit per
// cooldown; an empty health bar hands over to the health second chance.
class DamageControl : public Behaviour {
 public:
  static constexpr float kMinSpeed = 15.0f;   // km/h; a hit must be faster than this
  static constexpr float kSpeedPerPoint = 10.0f;
  static constexpr float kCooldown = 0.5f;    // seconds of game time between counted hits

  bool flag = true;  // a hit may be counted now
  float t = 0.0f;    // seconds of cooldown left

  // Health points a hit at `speed` km/h costs: speed ÷ 10 above 15 km/h, else nothing.
  static float hitCost(float speed);

  void onFrame() override;
  void onCollisionStay(Contact& contact) override;
  static void describe(TypeBuilder<DamageControl>& t);
};

// A crash started by a scene action: a body part falls away, the fire effects light up and the
// crashed object goes.
class CrashController : public Behaviour {
 public:
  Ref<Transform> body;              // detached from its parent on the crash
  Ref<SceneObject> fire;            // its children are the fire effects
  bool shouldDestroyObject = true;  // remove this object at the end

  void Crash();
  static void describe(TypeBuilder<CrashController>& t);

 private:
  Routine waitGameOver();
};

// Removes a spawned effect 2 s of game time after it appears, or at once on Z, X or C.
class DestroyEffect : public Behaviour {
 public:
  static constexpr float kLifetime = 2.0f;  // seconds of game time

  void onCreate() override;
  void onFrame() override;
  static void describe(TypeBuilder<DestroyEffect>& t);

 private:
  Routine removeLater();
};

// A prop that becomes a free physical body when something with the given tag runs into it.
class RbTrigger : public Behaviour {
 public:
  std::string TargetTag;

  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<RbTrigger>& t);
};

// A blast started by a scene action: boards (tag "Board") within the radius that are not physical
// yet become so and are thrown away from this object.
class ApplyForce : public Behaviour {
 public:
  static constexpr float kUpwardsModifier = 3.0f;

  float radius = 5.0f;  // metres
  float power = 10.0f;  // explosion strength
  ActionList OnAction;  // run after the blast

  void Action();
  static void describe(TypeBuilder<ApplyForce>& t);
};

}  // namespace bd
