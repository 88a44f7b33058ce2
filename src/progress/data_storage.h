#pragma once
// SPDX-License-Identifier: Apache-2.0
// DataStorage: the player's lasting progress and settings (through the settings store) and the
// process-wide flags of the level being played. Every operation and flag is class-level; the
// behaviour itself only runs the creation step once and then survives scene loads.
#include "platform/core/registry.h"
#include "progress/game_state.h"
#include "platform/core/instance_ref.h"

#include <string>

namespace bd {

class DataStorage : public Behaviour {
 public:
  // The registered store object (the first one created).
  static inline InstanceRef<DataStorage> instance;

  // Process-wide flags, kept in the game state (see game_state.h); 0 / false when the program
  // starts.
  static inline int& current_level = gameState.level.current_level;      // level index 0..14
  static inline int& current_vehicle = gameState.level.current_vehicle;  // vehicle number 0..8
  static inline bool& level_complete = gameState.level.level_complete;
  static inline bool& Level_Fail = gameState.level.Level_Fail;
  static inline bool& IsPause = gameState.level.IsPause;
  static inline bool& InBrakezone = gameState.level.InBrakezone;
  static inline bool& AutoBraking = gameState.level.AutoBraking;

  // Volumes 0..1: "Sound" (effects and the engine) and "Music".
  static void SoundVolume(float volume);
  static float SoundVolume();
  static void MusicVolume(float volume);
  static float MusicVolume();

  // Properties: mode 0 simple, 1 stairs; environment 0..3; the garage's last confirmed vehicle.
  static int CurrentMode();
  static void CurrentMode(int mode);
  static int Current_Env();
  static void Current_Env(int env);
  static int CurrentVehicle();
  static void CurrentVehicle(int vehicle);

  // Simple-mode progress counted from 0 (level index − 5) and stairs-mode progress.
  static void Level(int level);
  static int Level();
  static void Level2(int level);
  static int Level2();

  static void Rating(int rated);
  static int Rating();
  // Driving input: 0 touch buttons, 1 steering wheel, 2 tilt.
  static void DrivingSelection(int input);
  static int DrivingSelection();
  // The stored balance; callers add or subtract themselves.
  static void Cash(int balance);
  static int Cash();

  static void VehicleStatus(int car_number, int value);
  static int VehicleStatus(int car_number);
  static void UpgradeStatus(int car_number, int value);
  static int UpgradeStatus(int car_number);
  static void Stars(int level_number, int count);
  static int Stars(int level_number);
  static void Mode2Availability(int available);
  static int Mode2Availability();

  // Clears the level flags at every level set-up; auto-braking comes back on.
  static void ResetAll();

  void onCreate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<DataStorage>& t);
};

}  // namespace bd
