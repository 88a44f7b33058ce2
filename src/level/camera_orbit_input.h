#pragma once
// SPDX-License-Identifier: Apache-2.0
// What turns the orbit view, in the units of the pointer axes ("Mouse X", "Mouse Y" and
// "Mouse ScrollWheel"): the mouse itself, a finger dragged across the 3-D view (one that did not
// start on a control of the screen), and the gamepad's right stick, held over time.
#include "platform/core/math.h"
#include "platform/input/game/input_frame.h"

#include <map>

namespace bd {

struct OrbitAxes {
  float x = 0;      // right positive
  float y = 0;      // up positive
  float wheel = 0;  // zoom in positive
};

class OrbitInput {
 public:
  // A finger's drag across the screen, per reference pixel, counts as much as the mouse's motion
  // per window pixel (the pointer axes read 0.1 per pixel).
  static constexpr float kDragAxisPerPixel = 0.1f;
  // The right stick held all the way gives this much axis per second of real time
  // (with the default speeds, 120 degrees a second across and 60 up and down).
  static constexpr float kStickAxisPerSecond = 24.0f;

  // The axes of this frame. `seconds` of real time since the last frame; `startsOnControl` says
  // whether a press at a reference point began on a control of the screen.
  template <class StartsOnControl>
  OrbitAxes read(const InputFrame& frame, float seconds, StartsOnControl&& startsOnControl);

  void forget() { m_fingers.clear(); }

 private:
  std::map<int, Vec2> m_fingers;  // orbit drags under way: finger id -> last position
};

template <class StartsOnControl>
OrbitAxes OrbitInput::read(const InputFrame& frame, float seconds, StartsOnControl&& startsOnControl) {
  OrbitAxes a{frame.mouseX, frame.mouseY, frame.wheel};
  std::map<int, Vec2> still;
  for (const PointerSample& p : frame.pointers) {
    if (p.id == 0 || !p.held) continue;  // the mouse already moves the axes
    auto known = m_fingers.find(p.id);
    if (known == m_fingers.end() || p.pressed) {  // a new touch, even under a number seen before
      // A drag joins when it begins off the controls; a finger on a pedal never turns the view.
      if (!p.pressed || startsOnControl(p.pressPosition)) continue;
      still[p.id] = p.position;
      continue;
    }
    const Vec2 moved = p.position - known->second;
    a.x += moved.x * kDragAxisPerPixel;
    a.y -= moved.y * kDragAxisPerPixel;  // the screen's y grows downwards
    still[p.id] = p.position;
  }
  m_fingers = std::move(still);
  if (frame.pad.connected) {
    a.x += frame.pad.rightStick.x * kStickAxisPerSecond * seconds;
    a.y += frame.pad.rightStick.y * kStickAxisPerSecond * seconds;
  }
  return a;
}

}  // namespace bd
