#pragma once
// SPDX-License-Identifier: Apache-2.0
// Gamepad rumble. The game asks for a rumble of a strength (0..1) and a length; the window's input
// devices play it on the gamepads (SDL's rumble, both motors). Without a device (headless runs, no
// gamepad) a request is only counted, so tests and the driver can see what was asked for.
#include <functional>

namespace bd {

class EnginePart;

class Rumble {
 public:
  static EnginePart enginePart();
  struct Request {
    float strength = 0;  // 0..1
    float seconds = 0;
  };
  // Strength is brought into 0..1 and the length into 0..2 s; a request of nothing is dropped.
  static void request(float strength, float seconds);
  // What plays a request (the window loop's input devices); empty without one.
  static std::function<void(const Request&)>& device();

  static int count();
  static Request last();
  static void reset();  // the count and the last request (tests)
};

}  // namespace bd
