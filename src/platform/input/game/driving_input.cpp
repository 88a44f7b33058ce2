// SPDX-License-Identifier: Apache-2.0
#include "platform/input/game/driving_input.h"

#include "platform/core/installed.h"
#include "platform/input/game/key_bindings.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

struct Settings {
  float tiltCentre = 0;  // g
  float lastTilt = 0;    // g, the sideways tilt of the last frame fed
  bool oneThumb = false;
};
Installed<Settings> g_settings;  // made by the engine

// The first object of that name in the loaded scenes, shown now; the same as last frame when it
// is still there.
SceneObject& ownerOf(SceneObject& o) { return o; }
SceneObject& ownerOf(Behaviour& b) { return b.object(); }

template <class T>
void lookUp(Ref<T>& cached, const char* name) {
  if (T* t = cached.get(); t && ownerOf(*t).name() == name && ownerOf(*t).activeInHierarchy()) return;
  cached.reset();
  SceneObject* o = findObject(name);
  if (!o || !o->activeInHierarchy()) return;
  if constexpr (std::is_same_v<T, SceneObject>) cached = o;
  else cached = o->getBehaviour<T>();
}

// Angle in degrees of a point about a centre, clockwise on screen (y grows downwards).
float screenAngle(Vec2 point, Vec2 centre) {
  return std::atan2(point.y - centre.y, point.x - centre.x) * kRadToDeg;
}

}  // namespace

DrivingInput::~DrivingInput() { uninstall(); }

float DrivingInput::tiltSteer(float tiltX, float centre) {
  if (!std::isfinite(tiltX) || !std::isfinite(centre)) return 0.0f;
  const float d = tiltX - centre;
  const float past = std::abs(d) - kTiltDeadZone;
  if (past <= 0) return 0.0f;
  return std::copysign(std::min(past / (kTiltFullSteer - kTiltDeadZone), 1.0f), d);
}

EnginePart DrivingInput::enginePart() { return g_settings.make(); }

void DrivingInput::calibrateTilt() { g_settings->tiltCentre = g_settings->lastTilt; }
void DrivingInput::setTiltCentre(float tiltX) { g_settings->tiltCentre = std::isfinite(tiltX) ? tiltX : 0.0f; }
float DrivingInput::tiltCentre() { return g_settings->tiltCentre; }
float DrivingInput::lastTilt() { return g_settings->lastTilt; }

void DrivingInput::update(const InputFrame& frame, float seconds) {
  m_frame = frame;
  if (std::isfinite(frame.tilt.x)) g_settings->lastTilt = frame.tilt.x;
  lookUp(m_gas, "GasPedal");
  lookUp(m_brake, "BrakePedal");
  lookUp(m_left, "SteerLeft");
  lookUp(m_right, "SteerRight");
  lookUp(m_wheel, "SteeringWheel");
  updateWheel(frame, std::max(seconds, 0.0f));
}

void DrivingInput::updateWheel(const InputFrame& frame, float seconds) {
  SceneObject* wheel = m_wheel.get();
  const bool inUse = wheel && VehicleController::mobileInput() == MobileInputMode::SteeringWheel;
  if (!inUse) m_wheelPointer = -1;
  if (inUse) {
    const UiBox box = uiBoxOf(*wheel);
    const Vec2 centre = box.center();
    const float radius = std::min(box.w, box.h) * 0.5f;
    auto onWheel = [&](Vec2 p) { return glm::length(p - centre) <= radius; };
    const PointerSample* grab = m_wheelPointer >= 0 ? frame.pointer(m_wheelPointer) : nullptr;
    if (m_wheelPointer >= 0 && !grab) m_wheelPointer = -1;  // the touch was lost
    if (m_wheelPointer < 0) {
      for (const PointerSample& p : frame.pointers)
        if (p.pressed && onWheel(p.pressPosition)) {
          m_wheelPointer = p.id;
          m_grabAngle = screenAngle(p.pressPosition, centre);
          grab = &p;
          break;
        }
    }
    if (grab && radius > 0) {
      // Away from the hub the pointer's angle is steady: the wheel turns with it.
      if (glm::length(grab->position - centre) > radius * kWheelDeadRadius) {
        const float a = screenAngle(grab->position, centre);
        m_wheelAngle = std::clamp(m_wheelAngle + deltaAngle(m_grabAngle, a), -kWheelMaxAngle, kWheelMaxAngle);
        m_grabAngle = a;
      }
      if (grab->released || !grab->held) m_wheelPointer = -1;
    }
  }
  if (m_wheelPointer < 0) {
    const float back = kWheelReturnSpeed * seconds;
    m_wheelAngle = std::abs(m_wheelAngle) <= back ? 0.0f : m_wheelAngle - std::copysign(back, m_wheelAngle);
  }
  // Shown by turning the image: a roll turns counter-clockwise on screen.
  if (wheel) wheel->transform().setLocalEulerAngles({0, 0, -m_wheelAngle});
}

void DrivingInput::release() { m_wheelPointer = -1; }

bool DrivingInput::held(const Ref<Selectable>& control) const {
  const Selectable* s = control.get();
  return s && s->object().activeInHierarchy() && UiSystem::get().held(*s);
}

DriveInput DrivingInput::compute() const {
  const InputFrame& f = m_frame;
  DriveInput in;
  // Keyboard, by the player's bindings.
  const KeyBindings& keys = KeyBindings::current();
  if (keys.held(f, DriveAction::Gas)) in.gas = 1;
  if (keys.held(f, DriveAction::Brake)) in.brake = 1;
  if (keys.held(f, DriveAction::Handbrake)) in.handbrake = 1;
  float steer = static_cast<float>(keys.held(f, DriveAction::SteerRight) - keys.held(f, DriveAction::SteerLeft));
  // Gamepad.
  if (f.pad.connected) {
    in.gas = std::max(in.gas, std::clamp(f.pad.rightTrigger, 0.0f, 1.0f));
    in.brake = std::max(in.brake, std::clamp(f.pad.leftTrigger, 0.0f, 1.0f));
    if (f.pad.isHeld(PadButton::A)) in.handbrake = 1;
    steer += std::clamp(f.pad.leftStick.x, -1.0f, 1.0f);
  }
  // On screen.
  if (held(m_gas)) in.gas = 1;
  if (held(m_brake)) in.brake = 1;
  switch (VehicleController::mobileInput()) {
    case MobileInputMode::TouchButtons:
      steer += static_cast<float>(held(m_right) - held(m_left));
      break;
    case MobileInputMode::SteeringWheel:
      steer += m_wheelAngle / kWheelMaxAngle;
      break;
    case MobileInputMode::Tilt:
      steer += tiltSteer(f.tilt.x, g_settings->tiltCentre);
      break;
  }
  in.steer = std::clamp(steer, -1.0f, 1.0f);
  // One thumb: the gas is held for the player, who only steers and brakes. Brake and gas together
  // brake the bus to a stand and hold it there (the brake alone would reverse it from a stand),
  // so a bus can wait in a parking bay.
  if (g_settings->oneThumb) in.gas = 1.0f;
  return in;
}

void DrivingInput::setOneThumb(bool on) { g_settings->oneThumb = on; }
bool DrivingInput::oneThumb() { return g_settings->oneThumb; }

void DrivingInput::install() {
  VehicleController::playerInput() = [this](const VehicleController&) { return compute(); };
  m_installed = true;
}

void DrivingInput::uninstall() {
  if (!m_installed) return;
  VehicleController::playerInput() = nullptr;
  m_installed = false;
}

void TiltCalibration::describe(TypeBuilder<TiltCalibration>& t) { t.op("SetCentre", &TiltCalibration::SetCentre); }

void registerGameInputTypes() {
  if (!Registry::get().firstTime("game input")) return;
  Registry::get().add<TiltCalibration>("TiltCalibration");
}

}  // namespace bd
