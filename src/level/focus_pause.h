#pragma once
// SPDX-License-Identifier: Apache-2.0
// Pausing a running level when the player is taken away from it: the window loses its focus or
// is minimised, or the gamepad is unplugged. The level pauses through the pause button's own path
// (MainScript.PauseButton: the pause panel, the clock and the advert countdown stopped, the time
// scale 0 after 0.2 s), so coming back is the pause panel's Resume and its 3-2-1 countdown. The
// setting "PauseOnFocusLoss" (on by default) turns it off. Full-screen adverts hold the game still
// in their own way (the app's pause) and do not come here.
#include <string_view>

namespace bd::focus_pause {

// `why` names the cause for the log ("focus", "gamepad"). True when the level was paused now.
bool pauseRunningLevel(std::string_view why);

}  // namespace bd::focus_pause
