#pragma once
// SPDX-License-Identifier: Apache-2.0
// The main menu: one of three panels in front (main, settings, exit), the play, exit, quit,
// cancel, settings, help, more-games and rate buttons, the three driving-input buttons, the
// starting cash and the daily prize table. Its object is named "Script", which Instance() looks
// for. The daily-reward calendar of the scene hides the main panel while its own panel is open and
// hands every claimed day to DailyRewardControll.
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"

#include <vector>

namespace bd {

class Button;

class MainMenu : public Behaviour {
 public:
  Ref<SceneObject> MainMenuPanal;
  Ref<SceneObject> SettingsPanal;
  Ref<SceneObject> ExitPanal;
  std::vector<Ref<Button>> VehicleInput;  // [0] touch buttons, [1] steering wheel, [2] tilt

  static inline InstanceRef<MainMenu> instance;
  // The main menu of the loaded scene: the one remembered, else the MainMenu of "Script".
  static MainMenu* Instance();

  static constexpr const char* kInitRewardKey = "initReward";
  static constexpr int kStartingCash = 1000;

  void PlayButton();
  void ExitButton();
  void QuitGameButton();
  void Cencle();
  void SettingsButton();
  void HelpButton();
  void MoreappButton();
  void RateUs();
  void CarControl(int value);
  void InitialCash();
  // The daily prize of a claimed day (from 1): cash on days 1, 3, 5, 7, a bus on 2, 4, 6, 8.
  void DailyRewardControll(int day, int RewardAmount);

  void onCreate() override;
  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<MainMenu>& t);

 private:
  void calendarShown(bool open);
};

}  // namespace bd
