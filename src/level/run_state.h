#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the level being played stands, as the driving screen's extras (the ghost, the best time,
// the parking assist, the arc preview, rumble, the pause on focus loss) see it.
#include "platform/core/math.h"

namespace bd {

class MainScript;
class SceneObject;
class VehicleController;

namespace run_state {

// Seconds of level time since the start: every allowance the clock was given minus what is left,
// the time used that the complete panel shows. It stands still while the clock is stopped (set-up,
// pause, second-chance offers, completion).
float levelTime();
// The level is being driven: started, its clock running, not paused, no offer up, not complete.
bool running();
// The bus of the level, and its controller; null outside a level.
SceneObject* bus();
VehicleController* vehicle();

}  // namespace run_state

}  // namespace bd
