#pragma once
// SPDX-License-Identifier: Apache-2.0
// A development entry into a level: `busdrive --level N [--vehicle V]` and the driver's
// `play N [V]` start level N directly in "GamePlay", with the stored mode, difficulty and
// environment.
namespace bd {

// Sets DataStorage::current_level (and current_vehicle unless `vehicle` is -1) and loads "GamePlay"
// at the end of the frame. A level outside 0..14 or a vehicle outside 0..8 changes nothing and
// writes a log line. A store with no "SimpleMode" yet (no mode was ever chosen) gets the level's
// own mode, as the mode selection would write it.
void playLevelDirectly(int level, int vehicle = -1);

}  // namespace bd
