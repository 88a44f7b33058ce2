#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small behaviours that designers put on props, sky objects, the bus and UI images. None keeps
// state beyond its fields; angles are degrees, Δ is the frame's game time (so a paused game,
// at time scale 0, stands every one of them still), rotations are about the object's own axes.
//   Rotation .. Rotation4   turn at `var` turns a second (Rotation about Z, the others about Y)
//   RotaionDebug, Demo      empty placeholders
//   Follow                  tracks a target (the bus by default) on chosen axes
//   SCS                     a sky or cloud dome that travels with a transform and drifts
//   GlowBrakeLight          the brake lights glow while the bus brakes
//   CopyActive              shows or hides a target as its object is shown; takes it away after
//   Test                    the native advert placeholder
//   GrabPass                a UI image drawn as the menu blur of what lies behind it
//   CountDown               a countdown, in game time (track/timed_countdown.h)
#include "platform/core/registry.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "track/timed_countdown.h"

#include <memory>

namespace bd {

class Rotation : public Behaviour {
 public:
  float var = 1.0f;
  void onFrame() override;
  static void describe(TypeBuilder<Rotation>& t);
};

class Rotation2 : public Behaviour {
 public:
  float var = 1.0f;
  void onFrame() override;
  static void describe(TypeBuilder<Rotation2>& t);
};

class Rotation3 : public Behaviour {
 public:
  float var = 0.2f;
  void onFrame() override;
  static void describe(TypeBuilder<Rotation3>& t);
};

class Rotation4 : public Behaviour {
 public:
  float var = 0.2f;
  void onFrame() override;
  static void describe(TypeBuilder<Rotation4>& t);
};

class RotaionDebug : public Behaviour {};
class Demo : public Behaviour {};

class Follow : public Behaviour {
 public:
  Ref<Transform> Target;  // empty: the bus in play
  Vec3 Offset{0, 0, 0};
  bool FollowX = false, FollowY = false, FollowZ = false;
  bool Smooth = false;
  bool ForceStop = false;   // freeze once the level is complete
  float Smoothspeed = 0.0f;  // fraction of the way per second
  Vec3 destination{0, 0, 0};
  void onFirstActive() override;
  void onFrame() override;
  static void describe(TypeBuilder<Follow>& t);
};

class SCS : public Behaviour {
 public:
  Ref<Transform> Player;
  float CloudsSpeed = 0.0f;  // degrees per second
  void onFrame() override;
  static void describe(TypeBuilder<SCS>& t);
};

class GlowBrakeLight : public Behaviour {
 public:
  // Brake and handbrake inputs from this far down light the brake lights.
  static constexpr float kBrakeGlow = 0.5f;
  std::shared_ptr<Material> BrakeLightMat;
  Ref<VehicleController> Vehicle;  // the one on this object (else the bus in play), taken at start
  void onFirstActive() override;
  void onFrame() override;
  static void describe(TypeBuilder<GlowBrakeLight>& t);
};

class CopyActive : public Behaviour {
 public:
  Ref<SceneObject> target;
  bool Same = false;
  void onActivate() override;
  void onDeactivate() override;
  static void describe(TypeBuilder<CopyActive>& t);
};

class Test : public Behaviour {
 public:
  static constexpr int kPlacement = 1;
  void show(Ref<SceneObject> a);
  void Hide();
  void onFrame() override;
  static void describe(TypeBuilder<Test>& t);
};

class GrabPass : public Behaviour {
 public:
  // The menu blur: a shader that blurs what lies behind the image.
  static constexpr const char* kShader = "UI/MenuBlur";
  float Distortion = 1.25f;
  Color color{1, 1, 1, 1};
  void onCreate() override;
  void onFrame() override;
  static void describe(TypeBuilder<GrabPass>& t);
};

// ResumeTime's countdown step for step, in game time: it stands still while the game is paused.

void registerSmallBehaviourTypes();

}  // namespace bd
