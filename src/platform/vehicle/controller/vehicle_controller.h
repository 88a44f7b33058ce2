#pragma once
// SPDX-License-Identifier: Apache-2.0
// The vehicle controller on each bus: engine, speed (km/h) and maximum speed, pedals and steering
// from touch controls, a steering wheel, tilt, the keyboard or a gamepad, the engine sound, the
// ground probe, the drag rule and the speed bar. Its camera has a third-person and a fixed mode.
// A bus's top speed, engine and brakes come from its garage bars (platform/vehicle/handling.h),
// its wheels from where its look puts them. What it needs from the game (the brake-zone flag, the
// ground mask, where to record the last position over the fail-zone surfaces, the upgrade's bar
// points, ...) comes through VehicleGameLink, which the app fills.
#include "platform/audio/model/audio_model.h"
#include "platform/core/layer_mask.h"
#include "platform/core/registry.h"
#include "platform/physics/components/physics_components.h"
#include "platform/ui/ui.h"

#include <functional>
#include <memory>
#include <optional>

namespace bd {

class EnginePart;

namespace vehicle {
class VehicleDynamics;
struct VehicleSpec;
}

enum class MobileInputMode { TouchButtons = 0, SteeringWheel = 1, Tilt = 2 };

// What the controller reads and writes of the game.
struct VehicleGameLink {
  std::function<bool()> inBrakeZone;                  // drag 0.5 while set
  std::function<LayerMask()> groundCheckMask;         // layers the ground ray tests
  std::function<void(const Vec3&)> setRayHitPoint;    // the bus's position over a layer-12 surface
  std::function<bool()> isJumping;                    // the fixed camera tracks the bus while set
  std::function<Image*()> speedBar;                   // fill = speed / 220 every step
  std::function<bool()> autoBraking;                  // shown in the settings panel's toggle
  std::function<void(bool)> setAutoBraking;
  std::function<float()> storedSoundVolume;           // the engine sound starts at this volume
  std::function<int(int vehicle)> barBonus;           // points the garage's upgrade adds to each bar
  static VehicleGameLink& get();
  // The link and the controllers' shared input settings, made by the engine.
  static EnginePart enginePart();
};

// A bus's three garage bars, in percent of a full bar (see platform/vehicle/handling.h for what
// each one gives).
struct VehicleRating {
  int speed = 40;
  int Power = 45;
  int ChargeCapacity = 50;
  static void describe(TypeBuilder<VehicleRating>& t);
};

// Pedal and steering values the controller drives with this step.
struct DriveInput {
  float gas = 0, brake = 0, steer = 0, handbrake = 0;
};

class VehicleController : public Behaviour {
 public:
  // Scene data: the bus's build (metres, kg, km/h). The object's origin sits low, at the height of
  // the wheels' centres at rest (the ground probe starts there); the centre of mass is
  // chassisHeight - 0.5 above it.
  float mass = 10000.0f;
  float chassisHeight = 1.6f;
  // The garage's bars give top speed, engine and brake forces; vehicleNumber (0-8) names the
  // vehicle whose upgrade adds to them, -1 none.
  VehicleRating rating;
  int vehicleNumber = -1;
  float maxSteerAngle = 38.0f;           // degrees
  // Of the front wheels' angle that a trailing axle turns, the other way when negative (a long
  // bus's rear axle following the front's track); 0 leaves it straight.
  float trailingSteer = 0.0f;
  float reverseMaxSpeedKmh = 25.0f;
  float wheelRadius = 0.5f;              // metres
  // The visual wheels: front left, front right (steered), rear left, rear right (driven, with the
  // handbrake), then a trailing axle's left and right (rolling and braked; steered by
  // trailingSteer). Where they stand when the bus is made is where the wheels are; with fewer
  // than four the bus gets a 12 m city bus's wheels.
  std::vector<Ref<Transform>> wheels;
  std::vector<Ref<Transform>> trailingWheels;
  std::shared_ptr<AudioClip> engineClip;
  Ref<SceneObject> brakeLights;          // shown while braking

  // The contract the game uses.
  bool engineOn() const { return m_engineOn; }
  void setEngine(bool on);
  float speed() const;     // km/h, never negative
  // km/h: the speed bar's top speed, until something sets another.
  float maxSpeed() const;
  void setMaxSpeed(float kmh);
  // The bars with the upgrade's points, and what they give (read when the bus is made).
  VehicleRating bars() const;
  float engineForce() const;  // N at full gas
  float brakeForce() const;   // N at full brake
  float audioVolume() const { return m_audioVolume; }
  void setAudioVolume(float v);  // 0..1
  bool onGround() const { return m_onGround; }
  bool drivingForwards() const;
  float gasInput() const { return m_input.gas; }
  float brakeInput() const { return m_input.brake; }
  float steerInput() const { return m_input.steer; }
  float handbrakeInput() const { return m_input.handbrake; }
  Rigidbody* rigidbody() const;
  // The bus's physics (null until its body is built).
  const vehicle::VehicleDynamics* dynamics() const { return m_dynamics.get(); }

  // While the path follower moves the bus, the controller takes no input and applies no forces.
  void setDrivenExternally(bool external);
  bool drivenExternally() const { return m_external; }
  // Puts the bus at a place at rest (the driver's `place`, respawns do this through the body).
  void place(const Vec3& position, float yawDegrees);

  // The input the player gives: touch controls, keyboard, gamepad, tilt. An override (the
  // headless driver's `drive`, the autopilot) replaces it while set.
  static void setInputOverride(std::optional<DriveInput> input);
  static std::optional<DriveInput> inputOverride();
  static std::function<DriveInput(const VehicleController&)>& playerInput();

  // The mobile input setting with its three modes.
  static void setMobileInputSetting(bool mobile);
  static bool mobileInputSetting();
  static void setMobileInput(MobileInputMode mode);
  static MobileInputMode mobileInput();

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
  void onPhysicsStep() override;
  void onFrame() override;
  static void describe(TypeBuilder<VehicleController>& t);

 private:
  void ensureDynamics();
  vehicle::VehicleSpec build() const;
  void rememberWheels();
  void probeGround();
  void applyDrag();
  void updateWheels();

  std::unique_ptr<vehicle::VehicleDynamics> m_dynamics;
  std::vector<Vec3> m_wheelRest;  // the wheels' centres in the bus's frame, as the scene put them
  std::vector<Transform*> allWheels() const;
  float m_maxSpeedSet = -1.0f;    // km/h; negative: the speed bar's
  phys::BodyId m_chassisBody = phys::kNoBody;
  DriveInput m_input;
  bool m_engineOn = true;
  bool m_external = false;
  bool m_onGround = false;
  float m_audioVolume = 0.5f;
  Ref<AudioSource> m_engineSource;
  mutable Ref<Rigidbody> m_rigidbody;
};

// The controller's own camera: third-person behind the bus, or fixed at the fixed camera's
// transform (tracking the bus only while the game says it is jumping).
class VehicleCamera : public Behaviour {
 public:
  enum class Mode { ThirdPerson = 0, Fixed = 1 };
  Ref<Transform> target;        // the bus
  Ref<Transform> fixedCamera;   // the fixed camera's transform (jump ramps move it)
  // Metres behind a 12 m bus; a longer bus (by its box collider) is followed from as far behind
  // its own back, so an articulated bus fills the view as a city bus does.
  float distance = 14.0f;
  float height = 5.5f;          // metres above
  float lookHeight = 2.0f;
  float followDamping = 4.0f;   // per second

  Mode mode() const { return m_mode; }
  void setMode(Mode m) { m_mode = m; }
  void ThirdPerson() { m_mode = Mode::ThirdPerson; }
  void FixedCamera() { m_mode = Mode::Fixed; }
  // The camera of the loaded scenes, if any.
  static VehicleCamera* find();

  void onFirstActive() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<VehicleCamera>& t);

 private:
  float followDistance();

  Mode m_mode = Mode::ThirdPerson;
  bool m_placed = false;
  const Transform* m_measured = nullptr;  // the target whose length m_extraBack is for
  float m_extraBack = 0.0f;               // metres a long bus adds
};

// The in-game settings panel with the auto-braking toggle.
class VehicleSettingsPanel : public Behaviour {
 public:
  Ref<Toggle> autoBraking;
  void onActivate() override;      // shows the game's flag in the toggle
  void onFirstActive() override;   // loading the stored settings turns the option on
  void ResetSettings();            // turns the option back on
  static void describe(TypeBuilder<VehicleSettingsPanel>& t);

 private:
  void toggled(bool on);
};

void registerVehicleComponents();

}  // namespace bd
