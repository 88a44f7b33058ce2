#pragma once
// SPDX-License-Identifier: Apache-2.0
// Level play: the gameplay scene's controller (set-up, start, clock, completion, failure, pause
// and second chances), the level clock and the in-level advert countdown, the resume countdown,
// the level complete panel with its count-up labels and double reward, the rating panel, and the
// camera rig with its view switching.
#include "level/camera_control.h"
#include "level/cash_increment.h"
#include "level/level_complete_ui.h"
#include "level/level_data.h"
#include "level/level_entry.h"
#include "level/main_script.h"
#include "level/rate_us_control.h"
#include "level/resume_time.h"
#include "level/show_actions.h"
#include "level/time_system.h"
#include "level/timerscript.h"

namespace bd {

// Registers every type of level play (records before the types that hold them).
void registerLevelTypes();

}  // namespace bd
