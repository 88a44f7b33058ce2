#pragma once
// SPDX-License-Identifier: Apache-2.0
// The live side of input: opens game controllers as they are plugged in and the accelerometer when
// the device has one, and pumps SDL's event queue into an InputState once a frame.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/input/input_state.h"

typedef struct _SDL_GameController SDL_GameController;
struct _SDL_Sensor;

namespace bd {

class InputDevices {
 public:
  InputDevices() = default;
  ~InputDevices();
  InputDevices(const InputDevices&) = delete;
  InputDevices& operator=(const InputDevices&) = delete;

  // Starts SDL's controller and sensor support; false (with a log line) when it cannot, in which
  // case keyboard, mouse and touch still work through the window's events.
  bool open();
  void close();
  // Starts a new input frame and feeds every waiting event to `state`; `observer` (the window,
  // for F11 and resizes) sees each event first.
  void poll(InputState& state, const std::function<void(const SDL_Event&)>& observer = {});
  bool hasAccelerometer() const { return m_accelerometer != nullptr; }
  // Rumbles every open gamepad (both motors) at `strength` 0..1 for `seconds`; false when none can.
  bool rumble(float strength, float seconds);
  int controllerCount() const { return static_cast<int>(m_controllers.size()); }

 private:
  void openController(int deviceIndex);
  std::vector<SDL_GameController*> m_controllers;
  _SDL_Sensor* m_accelerometer = nullptr;
  bool m_ownsSubsystems = false;
};

}  // namespace bd
