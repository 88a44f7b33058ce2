#pragma once
// SPDX-License-Identifier: Apache-2.0
// What the best driving games have around a level, on the gameplay screens: the best time of each
// level and difficulty and the ghost of the best run, the speed in km/h, the parking assist and
// the jump arc preview, the HUD scale and colour-blind-safe colours, one-thumb driving, gamepad
// rumble, and the pause when the player is taken away from a running level.
#include "level/accessibility.h"
#include "level/arc_preview.h"
#include "level/best_run_recorder.h"
#include "level/driving_aids.h"
#include "level/focus_pause.h"
#include "level/ghost_player.h"
#include "level/hud_labels.h"
#include "level/parking_assist.h"

namespace bd {

// Registers the types above for scene files, actions and the driver.
void registerLevelExtras();

}  // namespace bd
