#pragma once
// SPDX-License-Identifier: Apache-2.0
// The two records set on the gameplay controller in the scene: one level of the level list, and
// the gameplay screen's panels, texts, bars and buttons.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <vector>

namespace bd {

// Level indices 0..4 are the stairs-mode levels, 5..14 the simple-mode levels.
constexpr int kFirstSimpleLevel = 5;

// One level; its position in MainScript.GameThings is the level index.
struct LevelData {
  int Time = 0;                     // seconds of allowance before the difficulty reduction
  Ref<Transform> StartingPosition;  // where the bus starts; also the first respawn point
  int RewardCash = 0;               // cash paid on completion
  Ref<SceneObject> Obj;             // the level's track; only the current level's is active
  static void describe(TypeBuilder<LevelData>& t);
};

// The gameplay screen's parts.
struct UIObj {
  Ref<SceneObject> GamePlayScreen;
  Ref<SceneObject> PauseScreen;
  Ref<SceneObject> LevelCompleteScreen;
  Ref<SceneObject> AllLevelComplete;
  Ref<SceneObject> LevelFailScreen;
  Ref<SceneObject> RateUsScreen;
  Ref<SceneObject> WatchVideoScreen;
  Ref<SceneObject> ReSpawnByVideoScreen;
  Ref<SceneObject> HealthVideo;
  Ref<SceneObject> ParkingUI;
  Ref<SceneObject> canvas2;
  Ref<SceneObject> StuntModeComplete;
  Ref<SceneObject> ResumeCount;
  std::vector<Ref<SceneObject>> failGuid;  // fail hints: 0 time up, 1 low health, 2 fall
  Ref<Image> HealthBar;                    // fill = health / 100
  Ref<Image> SpeedBar;                     // the vehicle controller fills it with speed / 220
  Ref<Text> TimeText;
  Ref<Text> LCTimeText;
  Ref<Text> CashText;
  Ref<Text> TotalCash;
  Ref<SceneObject> DoubleReward;
  std::vector<Ref<Button>> VehicleInput;  // 0 touch buttons, 1 steering wheel, 2 tilt
  static void describe(TypeBuilder<UIObj>& t);
};

}  // namespace bd
