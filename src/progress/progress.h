#pragma once
// SPDX-License-Identifier: Apache-2.0
// Progress store: the persistent record of the player's progress and settings (levels unlocked,
// stars, cash, vehicles owned and upgraded, volumes, input and the choices of the selection
// screens) and the process-wide flags of the level being played. Every other subsystem reads and
// writes these values through DataStorage, never by spelling settings keys itself. The game state
// (game_state.h) holds every process-wide value of the game, these flags among them, with one reset.
#include "progress/data_storage.h"
#include "progress/game_state.h"

namespace bd {

// Registers DataStorage with its fields and operations for scene files, actions and the driver.
void registerProgressTypes();

}  // namespace bd
