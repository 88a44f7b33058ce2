#pragma once
// SPDX-License-Identifier: Apache-2.0
// The settings records of the camera rig (VehicleCameraController): the orbit view and the smooth
// follow view. Plain records set on the rig in the scene.
#include "platform/core/registry.h"

namespace bd {

// The orbit view. Speeds are degrees (metres for distanceSpeed) per unit of pointer or wheel
// axis; dampings are blend rates per second of game time.
struct CameraOrbitSettings {
  float distance = 10.0f;  // metres; the orbit writes the player's zoom back here
  float horizontalSpeed = 5.0f;
  float verticalSpeed = 2.5f;
  float distanceSpeed = 10.0f;
  float minVerticalAngle = -20.0f;  // degrees, below the target's level
  float maxVerticalAngle = 80.0f;
  float minDistance = 5.0f;
  float maxDistance = 50.0f;
  float orbitDamping = 4.0f;
  float distanceDamping = 4.0f;
  static void describe(TypeBuilder<CameraOrbitSettings>& t);
};

// The view that follows the bus from behind.
struct CameraSmoothFollowSettings {
  float distance = 10.0f;        // metres behind the target, on the ground plane
  float height = 5.0f;           // metres above the target
  float viewHeightRatio = 0.5f;  // the camera looks at this fraction of `height` above the target
  float heightDamping = 2.0f;    // per second
  float rotationDamping = 3.0f;  // per second
  bool followVelocity = true;    // turn behind the direction of travel, not the target's nose
  float velocityDamping = 5.0f;  // per second
  static void describe(TypeBuilder<CameraSmoothFollowSettings>& t);
};

}  // namespace bd
