// SPDX-License-Identifier: Apache-2.0
// The input backend's state as a plain frame (the one place that sees both).
#include "platform/input/game/game_input.h"
#include "platform/input/input_state.h"

namespace bd {

// Copies the backend's state into a frame that owns its data, so a reader needs no backend type
// and later events do not alter it. Values pass through as the backend reports them, with no
// clamping. The GameInput::frame overload below uses it to join the same path as a ready-made
// frame.
InputFrame snapshotOf(const InputState& s) {
  InputFrame f;
  for (std::size_t i = 1; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    f.held[i] = s.keyHeld(k);
    f.down[i] = s.keyDown(k);
    f.up[i] = s.keyUp(k);
  }
  f.mouseX = s.axis("Mouse X");
  f.mouseY = s.axis("Mouse Y");
  f.wheel = s.axis("Mouse ScrollWheel");
  f.horizontal = s.axis("Horizontal");
  f.vertical = s.axis("Vertical");
  f.pointers.reserve(s.pointers().size());
  // The braces fill PointerSample by position: reordering its fields, three of them bools, could
  // swap values with no compile error.
  for (const Pointer& p : s.pointers())
    f.pointers.push_back({p.id, p.position, p.pressPosition, p.held, p.pressed, p.released});
  const Gamepad& g = s.gamepad();
  f.pad.connected = g.connected;
  f.pad.leftStick = g.leftStick;
  f.pad.rightStick = g.rightStick;
  f.pad.leftTrigger = g.leftTrigger;
  f.pad.rightTrigger = g.rightTrigger;
  f.pad.held = g.held;
  f.pad.down = g.down;
  f.tilt = s.tilt();
  return f;
}

void GameInput::frame(const InputState& state, float seconds) { frame(snapshotOf(state), seconds); }

}  // namespace bd
