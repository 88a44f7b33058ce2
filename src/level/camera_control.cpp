// SPDX-License-Identifier: Apache-2.0
#include "level/camera_control.h"

#include "level/main_script.h"
#include "platform/core/scene_object.h"

namespace bd {

namespace {

// Seconds of game time before the rig is switched on (the follow target is set by then) and
// before a reset re-applies the chosen view.
constexpr float kEnableDelay = 0.005f;
constexpr float kResetDelay = 1.5f;

}  // namespace

// The bus reference set in the scene is replaced only when a MainScript exists. The follow target
// is set here, before the routine that enables the rig.
void CameraControl::onFirstActive() {
  if (MainScript* main = MainScript::Instance()) player_view_angle = main->Player;
  SetCamera();
  startRoutine(wwait());
}

// The rig is looked up after the wait, so a reference that is empty by then is skipped.
Routine CameraControl::wwait() {
  co_await waitSeconds(kEnableDelay);
  if (VehicleCameraController* rig = camera_view.get()) rig->setEnabled(true);
}

Transform* CameraControl::anchor(int n) const {
  SceneObject* bus = player_view_angle.get();
  return bus ? bus->transform().child(n) : nullptr;
}

// Leaves index alone; ChangeView brings it to 0 itself before calling this.
void CameraControl::SetCamera() {
  VehicleCameraController* rig = camera_view.get();
  if (!rig) return;
  rig->mode = VehicleCameraController::Mode::SmoothFollow;
  rig->target = anchor(0);
}

void CameraControl::ChangeView() {
  SceneObject* bus = player_view_angle.get();
  VehicleCameraController* rig = camera_view.get();
  // Checked before index moves, so a press without a bus or rig does not skip a view.
  if (!bus || !rig) return;
  ++index;
  // With 7 children, index 6 becomes 7 and wraps to 0, the follow view. Child 0 is never used as a
  // fixed viewpoint.
  if (index >= bus->transform().childCount()) {
    index = 0;
    SetCamera();
  } else if (index != 0) {
    rig->mode = VehicleCameraController::Mode::Fixed;
    rig->target = anchor(index);
  } else {
    SetCamera();  // only after a reset from the follow view (index was -1)
  }
}

// index is not touched, so a reset returns to the view chosen before, and the next ChangeView goes
// on from there.
void CameraControl::PickPassengerView() {
  VehicleCameraController* rig = camera_view.get();
  Transform* seat = anchor(kPassengerAnchor);
  if (!rig || !seat) return;  // a bus without a passenger seat keeps its view
  rig->view_change = 1;
  rig->target = seat;
}

void CameraControl::ResetCamera() { startRoutine(wait()); }

// index is read after the wait, so a view switched to in the meantime is the one re-applied.
Routine CameraControl::wait() {
  co_await waitSeconds(kResetDelay);
  // Steps back so that the increment in ChangeView lands on the same view: 3 goes to 2 and back to
  // 3, and the follow view goes from 0 to -1 and back to 0.
  --index;
  ChangeView();
}

void CameraControl::describe(TypeBuilder<CameraControl>& t) {
  t.field("camera_view", &CameraControl::camera_view)
      .field("player_view_angle", &CameraControl::player_view_angle)
      .field("index", &CameraControl::index)
      .op("ChangeView", &CameraControl::ChangeView)
      .op("PickPassengerView", &CameraControl::PickPassengerView)
      .op("ResetCamera", &CameraControl::ResetCamera)
      .op("SetCamera", &CameraControl::SetCamera);
}

void registerCameraTypes() {
  Registry& r = Registry::get();
  r.addEnum<VehicleCameraController::Mode>("VehicleCameraController.Mode",
                                           {{"Fixed", 0}, {"SmoothFollow", 1}, {"MouseOrbit", 2}});
  r.add<CameraOrbitSettings>("CameraOrbitSettings");
  r.add<CameraSmoothFollowSettings>("CameraSmoothFollowSettings");
  r.add<VehicleCameraController>("VehicleCameraController");
  r.add<CameraControl>("CameraControl");
}

}  // namespace bd
