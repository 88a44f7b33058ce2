#pragma once
// SPDX-License-Identifier: Apache-2.0
// Track objects: the trigger and collision objects placed on a level's track (checkpoints, the
// finish line, the fail zone, general triggers, damage and crash effects, jump ramps, moving
// platforms, brake zones and the parking bay), and sound. They reach the level being played through
// LevelControl and the process-wide flags of DataStorage, never through level play itself.
//   check_point_controller.h  checkpoints, the finish line, the fail zone, general triggers
//   damage_control.h          damage, crashes, loose props, blasts, effect removal
//   jump_control.h            jump ramps and moving platforms
//   brake_zone.h              brake zones
//   parking_controller.h      the parking bay and its panel
//   sound_manager.h           music and sound volumes
//   help.h                    the paged help panel and the on-track hints
//   small_behaviours.h        turning props, followers, brake-light glow, panel links, the menu
//                             blur, the game-time countdown
#include <functional>

#include "platform/input/keys.h"

namespace bd {

// The keyboard as the track objects read it; the app points keyDown at the frame's input.
struct TrackKeys {
  std::function<bool(Key)> keyDown;  // the key went down this frame
  static TrackKeys& get();
  // Z, X or C went down this frame (the keys that clear effects away).
  static bool effectKeyDown();
};

// Registers every track behaviour, the keyed animation the moving platforms use, the sound
// behaviours, help and the small scene behaviours.
void registerTrackTypes();

}  // namespace bd
