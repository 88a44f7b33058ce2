#pragma once
// Brings the game up as the app does and starts a level with the autopilot driving.
#include <cstddef>

namespace bd::bench {

// Registers everything, loads the start-up scene and plays `level` at Easy; false on failure.
bool startLevel(int level);
// Resident memory of this process, MB.
double residentMB();

}  // namespace bd::bench
