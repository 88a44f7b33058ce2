#pragma once
// SPDX-License-Identifier: Apache-2.0
// The player's settings of the driving aids and extras, each under its own key in the settings
// store, with the value a new player starts with (on where a player would want it). Every value
// is a whole number within its range; a missing or out-of-range value reads as the default.
#include <string_view>
#include <vector>

namespace bd {

struct PlayerSetting {
  const char* key;
  int defaultValue;
  int min, max;
};

namespace player_settings {

constexpr const char* kShowGhost = "ShowGhost";                  // the best run's ghost bus
constexpr const char* kPauseOnFocusLoss = "PauseOnFocusLoss";    // pause when the window is left
constexpr const char* kOneThumb = "OneThumbDriving";             // gas held: steer and brake only
constexpr const char* kColourBlind = "ColourBlindColours";       // colour-blind-safe colours
constexpr const char* kRumble = "GamepadRumble";                 // rumble on crashes and landings
constexpr const char* kParkingAssist = "ParkingAssist";          // top view and hold ring at a bay
constexpr const char* kArcPreview = "JumpArcPreview";            // the landing arc before a ramp
constexpr const char* kHudScale = "HudScale";                    // percent, 75..150

// Every setting, in the order the settings panel shows them.
const std::vector<PlayerSetting>& all();
const PlayerSetting* find(std::string_view key);

int get(std::string_view key);
// Stores the value brought into the setting's range; an unknown key is ignored.
void set(std::string_view key, int value);
inline bool on(std::string_view key) { return get(key) != 0; }

}  // namespace player_settings

}  // namespace bd
