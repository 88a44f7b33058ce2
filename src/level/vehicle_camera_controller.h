#pragma once
// SPDX-License-Identifier: Apache-2.0
// VehicleCameraController: the gameplay scene's camera rig. It follows the bus smoothly from
// behind, sits fixed at one of the bus's camera anchors, or orbits the bus under the mouse, a
// finger dragged across the view or the gamepad's right stick. Its key (C) cycles the three modes.
// It runs every frame after all other per-frame work.
//
// Whatever the mode, the camera is kept out of walls and the ground: a ray from inside the bus
// toward the wanted place pulls the camera in front of the first solid surface (camera_clearance.h).
//
// The rig's own camera renders while the vehicle controller's camera is in its third-person mode:
// the set pieces of the level (the fixed camera of a jump, the stairs-finish glide) show through
// the main camera, and the rig takes the view back when they end. The rig's far clip follows the
// main camera's, which level set-up chooses.
#include "level/camera_orbit_input.h"
#include "level/camera_settings.h"
#include "platform/core/layer_mask.h"
#include "platform/core/registry.h"
#include "platform/input/keys.h"

namespace bd {

class VehicleCameraController : public Behaviour {
 public:
  enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };

  Mode mode = Mode::SmoothFollow;
  Ref<Transform> target;               // the anchor being viewed (set by CameraControl)
  Ref<Transform> targetFixedPosition;  // when set, the fixed mode sits here instead of `target`
  Key changeCameraKey = Key::C;
  CameraOrbitSettings orbitSettings;
  CameraSmoothFollowSettings smoothFollowSettings;
  Ref<Transform> m_transform;  // the camera's transform, taken on enabling
  Mode m_prevMode = Mode::SmoothFollow;
  int view_change = 0;  // the view request number; stored only
  Vec3 m_smoothLastPos{0, 0, 0};
  Vec3 m_smoothVelocity{0, 0, 0};  // smoothed ground velocity of the target, m/s
  float m_smoothTargetAngle = 0;   // degrees
  float m_orbitX = 0;              // yaw, degrees
  float m_orbitY = 0;              // pitch, degrees (positive: above the target)
  float m_orbitDistance = 0;       // smoothed, metres

  // Keeping clear of walls and the ground.
  float clearanceRadius = 0.35f;  // metres between the camera and any surface
  float pivotHeight = 1.5f;       // metres above the bus's origin that the clearance ray starts from
  LayerMask obstacleMask = LayerMask::everything();

  // Restarts the follow smoothing from the target's heading.
  void ResetCamera();
  // The follow settings back to their far preset (twice the usual distance).
  void ResetValues();
  void ViewChange(int value);
  // Fixed -> SmoothFollow -> MouseOrbit -> Fixed.
  void ViewChange();
  // Sets the mode to `index` when it is 0 (Fixed) or 1 (SmoothFollow); other values are ignored.
  void CameraModeChange(int index);
  // The follow view starts again behind the target (what ResetCamera does).
  void ResetSmoothFollow();

  void onActivate() override;
  void onDeactivate() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<VehicleCameraController>& t);

 private:
  void fixedView(Transform& cam);
  void smoothFollowView(Transform& cam, float dt);
  void orbitView(Transform& cam, float dt);
  void keepClear(Transform& cam);
  void handOver();
  OrbitInput m_orbitInput;
  // The orbit's own turn, blended towards the wanted one each frame: the camera looks along it
  // unless an obstacle moved the camera, when it looks at the bus from where it stands instead.
  Quat m_orbitRotation{1, 0, 0, 0};
};

}  // namespace bd
