#pragma once
// SPDX-License-Identifier: Apache-2.0
// Brings the game up as the app does and starts a level with the autopilot driving.
#include <cstddef>

namespace bd::bench {

// Registers everything, loads the start-up scene and plays `level` at Easy with bus `vehicle`;
// false on failure.
bool startLevel(int level, int vehicle = 0);
// Resident memory of this process, MB.
double residentMB();

}  // namespace bd::bench
