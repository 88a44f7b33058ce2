#pragma once
// SPDX-License-Identifier: Apache-2.0
// Jump ramps and moving platforms: a ramp hands a fast enough bus to the parabolic path follower
// and cuts to a fixed camera that glides to a landing view afterwards; a platform carries the bus
// while it is on it and starts moving when it first drives on.
#include "platform/animation/keyframe_animation.h"
#include "platform/path/follower/parabolic_path_follower.h"

namespace bd {

class Collider;

class JumpControl : public Behaviour {
 public:
  Ref<Transform> JumpStartpos;              // first point of the arc; moved to the bus at take-off
  Ref<ParabolicPathFollower> Parabola;      // flies the bus
  float minSpeed = 40.0f;                   // km/h, for entering and for leaving the ramp
  Ref<Transform> FixedCamPos;               // where the fixed camera goes at take-off
  Ref<Transform> LandingPos;                // where it glides after the flight; empty: no glide
  float t = 0.0f;                           // the glide's blend factor of this frame
  bool canfollow = false;                   // the glide is armed (from the first take-off on)
  Ref<Transform> FC;                        // the vehicle controller's fixed camera

  void onCreate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onFrame() override;
  static void describe(TypeBuilder<JumpControl>& t);
};

class movingRamp : public Behaviour {
 public:
  Ref<Transform> OP;                 // the bus's parent when the platform was created
  Ref<KeyframeAnimation> anim;       // the platform's movement; off until the bus first drives on

  void onCreate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  static void describe(TypeBuilder<movingRamp>& t);
};

}  // namespace bd
