#pragma once
// SPDX-License-Identifier: Apache-2.0
// One frame of player input as plain data: keys held and their edges, the pointer axes, the
// pointers (the mouse and every finger) in 1280x720 reference units, the first gamepad and the
// tilt. Filled from the input backend by the window loop; empty in headless runs. Independent of
// the backend's and the UI model's headers, so game code can include it beside either.
#include "platform/input/keys.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bd {

struct PointerSample {
  int id = 0;                  // 0 = the mouse, 1 and up = fingers
  glm::vec2 position{0};       // reference units, top-left origin, y down
  glm::vec2 pressPosition{0};  // where the press began
  bool held = false;
  bool pressed = false;   // went down this frame
  bool released = false;  // came up this frame
};

struct PadSample {
  bool connected = false;
  glm::vec2 leftStick{0};  // -1..1, x right, y up, dead zone removed
  glm::vec2 rightStick{0};  // the same for the right stick
  float leftTrigger = 0;   // 0..1
  float rightTrigger = 0;  // 0..1
  std::array<bool, kPadButtonCount> held{};
  std::array<bool, kPadButtonCount> down{};  // went down this frame
  bool isHeld(PadButton k) const { return held[static_cast<std::size_t>(k)]; }
  bool wentDown(PadButton k) const { return down[static_cast<std::size_t>(k)]; }
};

struct InputFrame {
  std::array<bool, kKeyCount> held{}, down{}, up{};
  float mouseX = 0, mouseY = 0, wheel = 0;  // "Mouse X", "Mouse Y" (up positive), "Mouse ScrollWheel"
  float horizontal = 0, vertical = 0;       // arrows, WASD or the left stick, -1..1
  std::vector<PointerSample> pointers;
  PadSample pad;
  glm::vec3 tilt{0};  // g: x tilted right positive, y tilted away positive

  const PointerSample* pointer(int id) const {
    for (const PointerSample& p : pointers)
      if (p.id == id) return &p;
    return nullptr;
  }
};

}  // namespace bd
