#pragma once
// SPDX-License-Identifier: Apache-2.0
// The keys and pad buttons that work the UI's focus (platform/ui/ui_focus.h): the arrows and the
// d-pad move it, Tab and Shift+Tab go round, Enter and A press, Escape and B press the screen's
// Back; any other key presses the button that names it as its shortcut. A screen may instead
// take the next key pressed for itself (the settings panel's key rebinding).
#include "platform/input/game/input_frame.h"

#include <functional>

namespace bd {

class MenuKeys {
 public:
  // Hands this frame's presses to the focus, in order, then keeps the focus on what is on screen.
  static void forward(const InputFrame& frame);

  // The next key that goes down is handed to `take` instead of working the focus (that frame's
  // other keys are dropped too), and the capture ends. Setting another capture replaces this one.
  static void captureNextKey(std::function<void(Key)> take);
  static void cancelCapture();
  static bool capturing();
};

}  // namespace bd
