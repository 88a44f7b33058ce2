#pragma once
// The keys and pad buttons that work the UI's focus (platform/ui/ui_focus.h): the arrows and the
// d-pad move it, Tab and Shift+Tab go round, Enter and A press, Escape and B press the screen's
// Back; any other key presses the button that names it as its shortcut.
#include "platform/input/game/input_frame.h"

namespace bd {

class MenuKeys {
 public:
  // Hands this frame's presses to the focus, in order, then keeps the focus on what is on screen.
  static void forward(const InputFrame& frame);
};

}  // namespace bd
