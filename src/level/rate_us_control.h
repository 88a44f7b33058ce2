#pragma once
// SPDX-License-Identifier: Apache-2.0
// RateUsControl: the rating panel on the level complete screen. The player picks stars and presses
// rate; a thank-you note shows, and a second later the panel closes and the complete screen carries
// out the button the player had pressed.
#include "platform/core/registry.h"

#include <vector>

namespace bd {

class RateUsControl : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> Stars;  // the star marks, in order
  Ref<SceneObject> StarsObj;            // the row of stars
  Ref<SceneObject> RateusB;             // the rate button
  Ref<SceneObject> ThankYouNote;

  void OnStarsClick(int count);
  void RateUs();
  void Switch();
  void TurnOff();

  int starsChosen() const { return c; }

  void onActivate() override;
  static void describe(TypeBuilder<RateUsControl>& t);

 private:
  int c = 0;  // stars chosen
};

}  // namespace bd
