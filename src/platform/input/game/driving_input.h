#pragma once
// SPDX-License-Identifier: Apache-2.0
// The player's driving input for the vehicle controller, from every source at once:
//   keyboard   the player's key bindings (key_bindings.h; by default arrows or WASD: up = gas,
//              down = brake, left/right = steer, Space = handbrake);
//   gamepad    left stick steers, right trigger = gas, left trigger = brake, A = handbrake;
//   on screen  the gameplay screen's held controls, looked up by name each frame: "GasPedal" and
//              "BrakePedal" in every input mode, "SteerLeft" and "SteerRight" in the touch-button
//              mode, the "SteeringWheel" image turned by a drag in the wheel mode (its angle is
//              shown by turning the image), and the device's tilt in the tilt mode.
// Pedals take the strongest source; steering adds the sources up, within -1..1. In the one-thumb
// mode the gas is always held for the player: the brake stops the bus and holds it still.
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/input/game/input_frame.h"

namespace bd {

class EnginePart;

class SceneObject;
class Selectable;
struct DriveInput;

class DrivingInput {
 public:
  // The tilt calibration and the one-thumb setting, made by the engine.
  static EnginePart enginePart();
  // The wheel turns at most this far either way (degrees); full lock is steer 1.
  static constexpr float kWheelMaxAngle = 135.0f;
  // A wheel let go turns back to the centre at this speed (degrees per second of real time).
  static constexpr float kWheelReturnSpeed = 540.0f;
  // A drag this close to the wheel's centre (fraction of its radius) gives no reliable angle.
  static constexpr float kWheelDeadRadius = 0.12f;
  // Sideways tilt (g) past the centre that is ignored, and that gives full steer.
  static constexpr float kTiltDeadZone = 0.05f;
  static constexpr float kTiltFullSteer = 0.45f;

  DrivingInput() = default;
  ~DrivingInput();
  DrivingInput(const DrivingInput&) = delete;
  DrivingInput& operator=(const DrivingInput&) = delete;

  // Takes the frame's input and finds the on-screen controls; turns the wheel. `seconds` of real
  // time since the last frame.
  void update(const InputFrame& frame, float seconds);
  // What the controller drives with now (called every physics step).
  DriveInput compute() const;
  // Becomes (or stops being) VehicleController::playerInput().
  void install();
  void uninstall();
  // Lets go of the wheel (the app went to the background).
  void release();

  // The one-thumb mode: gas held automatically, steering and brake only.
  static void setOneThumb(bool on);
  static bool oneThumb();

  float wheelAngle() const { return m_wheelAngle; }  // degrees, clockwise on screen = right
  bool wheelHeld() const { return m_wheelPointer >= 0; }

  // Steer -1..1 for a sideways tilt (g) measured against the calibrated centre.
  static float tiltSteer(float tiltX, float centre);
  // The "set centre" calibration: the tilt seen last becomes straight ahead.
  static void calibrateTilt();
  static void setTiltCentre(float tiltX);
  static float tiltCentre();
  static float lastTilt();

 private:
  void updateWheel(const InputFrame& frame, float seconds);
  bool held(const Ref<Selectable>& control) const;

  InputFrame m_frame;
  Ref<Selectable> m_gas, m_brake, m_left, m_right;
  Ref<SceneObject> m_wheel;
  int m_wheelPointer = -1;
  float m_wheelAngle = 0;
  float m_grabAngle = 0;  // the pointer's angle about the wheel's centre at the last sample
  bool m_installed = false;
};

// A button's target for the tilt calibration: its "SetCentre" makes the present tilt straight
// ahead.
class TiltCalibration : public Behaviour {
 public:
  void SetCentre() { DrivingInput::calibrateTilt(); }
  static void describe(TypeBuilder<TiltCalibration>& t);
};

// Registers the input types scenes can name (TiltCalibration).
void registerGameInputTypes();

}  // namespace bd
