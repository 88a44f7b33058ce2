#pragma once
// SPDX-License-Identifier: Apache-2.0
// CameraControl: the gameplay screen's view switching. The bus carries its camera anchors as its
// children: child 0 is the follow target, every other child a fixed viewpoint, child 6 the
// passenger seat. The view button cycles follow view -> child 1 -> ... -> last child -> follow
// view; the passenger button looks into the cabin, and a reset brings the chosen view back
// 1.5 s later. It enables the rig a moment after it starts, once the follow target is set.
#include "level/vehicle_camera_controller.h"
#include "platform/core/registry.h"

namespace bd {

class CameraControl : public Behaviour {
 public:
  static constexpr int kPassengerAnchor = 6;

  Ref<VehicleCameraController> camera_view;  // the rig being driven
  Ref<SceneObject> player_view_angle;         // the bus whose children are the anchors
  int index = 0;                              // 0 = follow view, n >= 1 = fixed at child n

  // The next view.
  void ChangeView();
  // The passenger view; the rig keeps its mode (following or sitting on the passenger anchor).
  void PickPassengerView();
  // After 1.5 s of game time, the view `index` points at again.
  void ResetCamera();
  // The follow view.
  void SetCamera();

  void onFirstActive() override;
  static void describe(TypeBuilder<CameraControl>& t);

 private:
  Transform* anchor(int n) const;
  Routine wwait();
  Routine wait();
};

// Registers the camera rig, its settings records and CameraControl.
void registerCameraTypes();

}  // namespace bd
