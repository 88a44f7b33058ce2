#pragma once
// SPDX-License-Identifier: Apache-2.0
// Driving aids of the gameplay scene, from the player's settings:
//   OneThumbMode    with "OneThumbDriving" on, the gas is held for the player (steering and the
//                   brake only) and the on-screen gas pedal goes;
//   RumbleFeedback  with "GamepadRumble" on, rumbles the gamepad when the bus crashes (harder the
//                   more health it costs) and when it lands from a jump.
#include "platform/core/registry.h"

namespace bd {

class OneThumbMode : public Behaviour {
 public:
  Ref<SceneObject> gasPedal;  // hidden in the one-thumb mode
  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<OneThumbMode>& t);
};

class RumbleFeedback : public Behaviour {
 public:
  float crashSeconds = 0.3f;
  float fullCrash = 25.0f;     // health points a crash must cost for the strongest rumble
  float landingStrength = 0.6f;
  float landingSeconds = 0.35f;
  void onFirstActive() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<RumbleFeedback>& t);

 private:
  float m_health = 100.0f;
  bool m_jumping = false;
};

}  // namespace bd
