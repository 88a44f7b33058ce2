// SPDX-License-Identifier: Apache-2.0
#include "level/vehicle_camera_controller.h"

#include "level/camera_clearance.h"
#include "platform/render/frames_shown.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/game/game_input.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/controller/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Pitch as a signed angle (a camera tilted up reads negative, not 350 degrees).
float signedPitch(const Quat& q) { return deltaAngle(0.0f, eulerFromQuat(q).x); }

// The vehicle a transform belongs to: its nearest ancestor (or itself) with a rigid body.
Rigidbody* vehicleOf(const Transform* t) {
  return t ? t->object()->getBehaviourInParent<Rigidbody>() : nullptr;
}

// Handed to the orbit input in orbitView; true when a UI element lies under the point.
bool pressStartsOnControl(Vec2 referencePoint) { return UiSystem::get().hitTest(referencePoint) != nullptr; }

}  // namespace

// Seeds the orbit state from the camera's pose and the follow state from the target. Taking over
// the main camera's pose has to come first, because the orbit angles are read from the resulting
// rotation.
void VehicleCameraController::onActivate() {
  m_transform = &transform();
  // A rig with a camera of its own takes the view over from where the main camera stands, so
  // the picture does not jump when it starts.
  Camera* own = object().getBehaviour<Camera>();
  if (Camera* main = Camera::main(); own && main && main != own) {
    Vec3 p;
    Quat q;
    main->transform().worldPose(p, q);
    transform().setPositionAndRotation(p, q);
  }
  // The orbit starts from wherever the camera looks now.
  m_orbitDistance = orbitSettings.distance;
  const Quat now = transform().rotation();
  m_orbitX = eulerFromQuat(now).y;
  // Signed because orbitView clamps it: a camera tilted up by 10 degrees must start at -10, since
  // 350 would be pulled down to the upper limit.
  m_orbitY = signedPitch(now);
  m_orbitRotation = now;
  ResetSmoothFollow();
  m_orbitInput.forget();
}

void VehicleCameraController::onDeactivate() {
  // Without the rig the main camera is the view.
  if (Camera* own = object().getBehaviour<Camera>()) own->setEnabled(false);
}

// Restarts the velocity estimate at the target's present position, so movement made while another
// view was active is not mistaken for speed. The seed of 2 units per second along forward gives
// the blend in smoothFollowView a direction to start from. Without a target the old state stays.
void VehicleCameraController::ResetSmoothFollow() {
  Transform* t = target.get();
  if (!t) return;
  m_smoothLastPos = t->position();
  m_smoothVelocity = t->forward() * 2.0f;
  m_smoothTargetAngle = t->eulerAngles().y;
}

void VehicleCameraController::ResetCamera() { ResetSmoothFollow(); }

// Replaces the follow settings as a whole: distance becomes 20 and the other fields return to
// their defaults, dropping values set in the scene. The orbit settings are untouched.
void VehicleCameraController::ResetValues() { smoothFollowSettings = CameraSmoothFollowSettings{.distance = 20.0f}; }

// Stores the number and leaves mode alone, unlike the overload below, which steps the mode.
void VehicleCameraController::ViewChange(int value) { view_change = value; }

// Changes mode only; onLateFrame notices the difference from m_prevMode and refreshes the state
// that the views depend on.
void VehicleCameraController::ViewChange() {
  switch (mode) {
    case Mode::Fixed: mode = Mode::SmoothFollow; break;
    case Mode::SmoothFollow: mode = Mode::MouseOrbit; break;
    case Mode::MouseOrbit: mode = Mode::Fixed; break;
  }
}

// Numbers other than 0 and 1 leave the mode as it is.
void VehicleCameraController::CameraModeChange(int index) {
  if (index == 0 || index == 1) mode = static_cast<Mode>(index);
}

// The view for the current mode places the camera, keepClear corrects that position, and handOver
// decides whether the rig's own camera draws. The correction must follow the placement because it
// tests the position just written.
void VehicleCameraController::onLateFrame() {
  if (Input::getKeyDown(changeCameraKey)) ViewChange();
  // Comparing modes catches a change from the key, a registered operation or a direct field write
  // alike. The orbit angles are kept, so orbitView turns smoothly from the present rotation back
  // to the last orbit direction.
  if (mode != m_prevMode) {
    ResetSmoothFollow();
    m_orbitRotation = transform().rotation();
    m_prevMode = mode;
  }
  Transform* cam = m_transform.get();
  if (!cam) return;
  const float dt = Time::deltaTime();
  switch (mode) {
    case Mode::Fixed: fixedView(*cam); break;
    case Mode::SmoothFollow: smoothFollowView(*cam, dt); break;
    case Mode::MouseOrbit: orbitView(*cam, dt); break;
  }
  keepClear(*cam);
  handOver();
}

// Copies the pose without smoothing; target stands in when targetFixedPosition is unset.
void VehicleCameraController::fixedView(Transform& cam) {
  Transform* at = targetFixedPosition ? targetFixedPosition.get() : target.get();
  if (!at) return;
  Vec3 p;
  Quat q;
  at->worldPose(p, q);
  cam.setPositionAndRotation(p, q);
}

void VehicleCameraController::smoothFollowView(Transform& cam, float dt) {
  Transform* t = target.get();
  if (!t) return;
  const CameraSmoothFollowSettings& s = smoothFollowSettings;
  const Vec3 targetPos = t->position();
  // A zero time step would divide by zero; skipping it also keeps the last position for the next
  // measurable step.
  if (dt > 0.0f) {
    Vec3 v = (targetPos - m_smoothLastPos) / dt;
    m_smoothLastPos = targetPos;
    v.y = 0.0f;
    // Standing (nearly) still keeps the heading the camera had.
    if (glm::length(v) > 1.0f) {
      // Closes part of the gap each frame: a damping of 5 with a 0.02 second frame closes 10
      // percent. The clamp stops a long frame from overshooting.
      m_smoothVelocity += (v - m_smoothVelocity) * clamp01(s.velocityDamping * dt);
      // Heading is measured from +z towards +x, so a velocity of (3, 0, 0) gives 90 degrees and
      // (0, 0, 3) gives 0.
      m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * kRadToDeg;
    }
  }
  if (!s.followVelocity) m_smoothTargetAngle = t->eulerAngles().y;

  const Vec3 camPos = cam.position();
  const float yaw = lerpAngle(eulerFromQuat(cam.rotation()).y, m_smoothTargetAngle, clamp01(s.rotationDamping * dt));
  const float h = camPos.y + (targetPos.y + s.height - camPos.y) * clamp01(s.heightDamping * dt);
  // Yaw and height lag, but the horizontal distance is exact. With the target at the origin, yaw
  // 90 and distance 10, the camera stands at x = -10, z = 0.
  Vec3 pos = targetPos - Vec3(std::sin(yaw * kDegToRad), 0.0f, std::cos(yaw * kDegToRad)) * s.distance;
  pos.y = h;
  cam.setPosition(pos);
  cam.lookAt(targetPos + Vec3(0.0f, s.height * s.viewHeightRatio, 0.0f));
}

void VehicleCameraController::orbitView(Transform& cam, float dt) {
  Transform* t = target.get();
  if (!t) return;
  // Bound by non-const reference because the wheel edits s.distance: the chosen zoom stays in
  // orbitSettings, and onActivate starts m_orbitDistance from it.
  CameraOrbitSettings& s = orbitSettings;
  // Input uses unscaled time while the blends below use scaled dt, so at time scale 0 the wanted
  // angles can change but the rotation and distance shown hold still.
  const OrbitAxes axes = m_orbitInput.read(Input::current(), Time::unscaledDeltaTime(), pressStartsOnControl);
  m_orbitX += axes.x * s.horizontalSpeed;
  m_orbitY -= axes.y * s.verticalSpeed;
  s.distance -= axes.wheel * s.distanceSpeed;
  // Clamping the stored angle keeps excess drag from building up: with a limit of 80, a pull to 95
  // is kept as 80 and dragging back responds at once.
  m_orbitY = std::clamp(m_orbitY, s.minVerticalAngle, s.maxVerticalAngle);
  s.distance = std::clamp(s.distance, s.minDistance, s.maxDistance);
  m_orbitDistance += (s.distance - m_orbitDistance) * clamp01(s.distanceDamping * dt);
  const Quat wanted = quatFromEuler({m_orbitY, m_orbitX, 0.0f});
  m_orbitRotation = glm::slerp(m_orbitRotation, wanted, clamp01(s.orbitDamping * dt));
  // The offset is rotated with the camera, which keeps the target on its view axis at any angle.
  cam.setPositionAndRotation(t->position() + m_orbitRotation * Vec3(0.0f, 0.0f, -m_orbitDistance), m_orbitRotation);
}

void VehicleCameraController::keepClear(Transform& cam) {
  if (!framesShown()) return;  // rays for a picture nobody sees
  Transform* viewed = mode == Mode::Fixed && targetFixedPosition ? targetFixedPosition.get() : target.get();
  if (!viewed) return;
  Rigidbody* bus = vehicleOf(viewed);
  Vec3 pivot;
  if (mode == Mode::Fixed) {
    // A designer's camera standing in the world is placed with care; one on a bus is not.
    if (!bus) return;
    // Taken in the bus's own space, so this pivot leans with the bus; the other views raise theirs
    // along world up.
    pivot = bus->transform().transformPoint(Vec3(0.0f, pivotHeight, 0.0f));
  } else {
    pivot = viewed->position() + Vec3(0.0f, pivotHeight, 0.0f);
  }
  CameraClearance clearance{clearanceRadius, obstacleMask, bus ? bus->body() : phys::kNoBody};
  const Vec3 wanted = cam.position();
  const Vec3 clear = clearCameraPosition(pivot, wanted, clearance);
  // An unchanged position keeps the rotation that the view chose. In Fixed mode that rotation is
  // kept even when the camera is moved.
  if (clear == wanted) return;
  cam.setPosition(clear);
  // Moved off its line, a following or orbiting camera still looks at the bus.
  if (mode == Mode::SmoothFollow)
    cam.lookAt(viewed->position() + Vec3(0.0f, smoothFollowSettings.height * smoothFollowSettings.viewHeightRatio, 0.0f));
  else if (mode == Mode::MouseOrbit)
    cam.lookAt(viewed->position());
}

// The rig's own camera gives way while a VehicleCamera exists that is inactive or in a mode other
// than ThirdPerson. With no VehicleCamera, the rig's camera stays enabled.
void VehicleCameraController::handOver() {
  Camera* own = object().getBehaviour<Camera>();
  if (!own) return;  // a rig moving another camera's object
  const VehicleCamera* drive = VehicleCamera::find();
  const bool setPiece = drive && (!drive->isActiveAndEnabled() || drive->mode() != VehicleCamera::Mode::ThirdPerson);
  own->setEnabled(!setPiece);
  // Repeated each frame so that later changes to the main camera's far plane carry over to the
  // rig.
  if (Camera* main = Camera::main(); main && main != own) own->farClipPlane = main->farClipPlane;
}

void CameraOrbitSettings::describe(TypeBuilder<CameraOrbitSettings>& t) {
  t.field("distance", &CameraOrbitSettings::distance)
      .field("horizontalSpeed", &CameraOrbitSettings::horizontalSpeed)
      .field("verticalSpeed", &CameraOrbitSettings::verticalSpeed)
      .field("distanceSpeed", &CameraOrbitSettings::distanceSpeed)
      .field("minVerticalAngle", &CameraOrbitSettings::minVerticalAngle)
      .field("maxVerticalAngle", &CameraOrbitSettings::maxVerticalAngle)
      .field("minDistance", &CameraOrbitSettings::minDistance)
      .field("maxDistance", &CameraOrbitSettings::maxDistance)
      .field("orbitDamping", &CameraOrbitSettings::orbitDamping)
      .field("distanceDamping", &CameraOrbitSettings::distanceDamping);
}

void CameraSmoothFollowSettings::describe(TypeBuilder<CameraSmoothFollowSettings>& t) {
  t.field("distance", &CameraSmoothFollowSettings::distance)
      .field("height", &CameraSmoothFollowSettings::height)
      .field("viewHeightRatio", &CameraSmoothFollowSettings::viewHeightRatio)
      .field("heightDamping", &CameraSmoothFollowSettings::heightDamping)
      .field("rotationDamping", &CameraSmoothFollowSettings::rotationDamping)
      .field("followVelocity", &CameraSmoothFollowSettings::followVelocity)
      .field("velocityDamping", &CameraSmoothFollowSettings::velocityDamping);
}

void VehicleCameraController::describe(TypeBuilder<VehicleCameraController>& t) {
  using R = VehicleCameraController;
  // ViewChange is registered twice under one name; the casts select the overload, since its plain
  // address would be ambiguous.
  t.field("mode", &R::mode)
      .field("target", &R::target)
      .field("targetFixedPosition", &R::targetFixedPosition)
      .field("changeCameraKey", &R::changeCameraKey)
      .field("orbitSettings", &R::orbitSettings)
      .field("smoothFollowSettings", &R::smoothFollowSettings)
      .field("m_transform", &R::m_transform)
      .field("m_prevMode", &R::m_prevMode)
      .field("view_change", &R::view_change)
      .field("m_smoothLastPos", &R::m_smoothLastPos)
      .field("m_smoothVelocity", &R::m_smoothVelocity)
      .field("m_smoothTargetAngle", &R::m_smoothTargetAngle)
      .field("m_orbitX", &R::m_orbitX)
      .field("m_orbitY", &R::m_orbitY)
      .field("m_orbitDistance", &R::m_orbitDistance)
      .field("clearanceRadius", &R::clearanceRadius)
      .field("pivotHeight", &R::pivotHeight)
      .field("obstacleMask", &R::obstacleMask)
      .op("ResetCamera", &R::ResetCamera)
      .op("ResetSmoothFollow", &R::ResetSmoothFollow)
      .op("ResetValues", &R::ResetValues)
      .op("ViewChange", static_cast<void (R::*)(int)>(&R::ViewChange))
      .op("ViewChange", static_cast<void (R::*)()>(&R::ViewChange))
      .op("CameraModeChange", &R::CameraModeChange);
}

}  // namespace bd
