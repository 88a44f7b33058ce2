#pragma once
// SPDX-License-Identifier: Apache-2.0
// LevelCompleteUI: the level complete panel. After the count-up it offers to double the reward,
// then shows the next / restart / home buttons; at the rating levels it first opens the rating
// panel and goes on when that panel closes.
#include "platform/core/registry.h"

#include <string>

namespace bd {

class LevelCompleteUI : public Behaviour {
 public:
  Ref<SceneObject> CompleteScreen;  // reward, cash and time used
  Ref<SceneObject> RateUsScreen;    // the rating panel (RateUsControl)
  Ref<SceneObject> DoubleReward;    // the double-reward offer, the same panel as UIObj.DoubleReward
  Ref<SceneObject> Buttons;         // the next, restart and home buttons

  void OpenDoubleReward();
  void DoubleNoThanks();
  void OpenCompleteButtons();
  // "Next", "ReStart" or "Home".
  void ButtonPress(std::string ButtonName);
  void OfferClose();
  // A delayed routine: after `sec` seconds of game time show or hide `obj`.
  void WaitAndActive(float sec, Ref<SceneObject> obj, bool action);

  const std::string& pressedButton() const { return PressedButton; }

  void onCreate() override;
  static void describe(TypeBuilder<LevelCompleteUI>& t);

 private:
  Routine waitAndActiveRoutine(float sec, Ref<SceneObject> obj, bool action);
  std::string PressedButton;
};

}  // namespace bd
