#pragma once
// SPDX-License-Identifier: Apache-2.0
// The parking bay and its panel: a bus standing still in the bay, near its centre and lined up
// with it, fills the panel's bar over 3 s of game time; a full bar completes the level and hands
// over to the finishing camera.
#include "platform/core/action_list.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace bd {

class Collider;

class ParkingController : public Behaviour {
 public:
  // Squared speed (m²/s²) below which the bus counts as standing.
  static constexpr float kStandingSpeedSq = 0.2f;

  float angleRange = 20.0f;   // degrees, half-width of the heading window
  float maxDistance = 3.0f;   // metres between the bay's position and the bus's
  Ref<Transform> FinishPos;   // the finishing camera's goal
  ActionList OnComplete;      // run 2 s after the level completes by parking

  // An angle in degrees brought into 0..360 (0 for exact multiples of 360).
  static float GetRotation_0_360(float x);
  // Whether heading `a` lies strictly inside bayHeading ± angleRange (degrees), the window
  // wrapping past 0°.
  static bool linedUp(float a, float bayHeading, float angleRange);

  void onTriggerStay(Collider& other) override;
  static void describe(TypeBuilder<ParkingController>& t);

 private:
  void showPanel(bool shown);
};

// On the parking panel (UIObj.ParkingUI): the hold progress and the completion by parking.
class ParkingUI : public Behaviour {
 public:
  static constexpr float kHoldSeconds = 3.0f;  // game time

  Ref<Image> LoadingBar;
  float fillValue = 0.0f;           // hold progress, 0 to just over 1
  Ref<SceneObject> ParkingPointer;  // the bay that showed the panel

  void onActivate() override;
  void onFrame() override;
  static void describe(TypeBuilder<ParkingUI>& t);
};

}  // namespace bd
