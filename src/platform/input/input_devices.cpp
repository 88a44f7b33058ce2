// SPDX-License-Identifier: Apache-2.0
#include "platform/input/input_devices.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/core/log.h"

namespace bd {

// Owns the SDL controller and accelerometer handles and pumps SDL's event queue into InputState.
// Controllers arrive through the scan in open or through device events in poll, and both go
// through openController, which keeps one handle for each. m_ownsSubsystems is set only once SDL
// has started, so close quits the subsystems once for each successful open and can be called again
// without effect.
InputDevices::~InputDevices() { close(); }

bool InputDevices::open() {
  if (m_ownsSubsystems) return true;
  // Must be set before the joystick code starts; otherwise SDL may list a phone's accelerometer as
  // a joystick.
  SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    log::warn(std::string("game controllers and tilt are not available: ") + SDL_GetError());
    return false;
  }
  m_ownsSubsystems = true;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openController(i);
  for (int i = 0; i < SDL_NumSensors() && !m_accelerometer; ++i) {
    if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) m_accelerometer = SDL_SensorOpen(i);
  }
  if (m_accelerometer) log::info("tilt from the accelerometer");
  return true;
}

void InputDevices::close() {
  // Handles close before the subsystems they belong to quit.
  for (SDL_GameController* c : m_controllers) SDL_GameControllerClose(c);
  m_controllers.clear();
  if (m_accelerometer) SDL_SensorClose(m_accelerometer);
  m_accelerometer = nullptr;
  if (m_ownsSubsystems) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  m_ownsSubsystems = false;
}

void InputDevices::openController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  for (SDL_GameController* known : m_controllers) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(known)) == id) {
      // SDL counts opens of the same device, so this gives back only the extra reference and the
      // known handle stays open.
      SDL_GameControllerClose(c);
      return;
    }
  }
  m_controllers.push_back(c);
  log::info(std::string("game controller: ") + (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "unnamed"));
}

bool InputDevices::rumble(float strength, float seconds) {
  // Both motors get the same level: 0.5 becomes 32767 of 65535. Time is capped at 10 seconds, and
  // one controller accepting is enough for true.
  const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xffff);
  const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 10.0f) * 1000.0f);
  bool played = false;
  for (SDL_GameController* c : m_controllers) played |= SDL_GameControllerRumble(c, level, level, ms) == 0;
  return played;
}

void InputDevices::poll(InputState& state, const std::function<void(const SDL_Event&)>& observer) {
  state.beginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (observer) observer(e);
    // In an added event `which` is a device index, but in a removed event it is an instance id,
    // hence the different lookup below.
    if (e.type == SDL_CONTROLLERDEVICEADDED) openController(e.cdevice.which);
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
      auto it = std::find_if(m_controllers.begin(), m_controllers.end(), [&](SDL_GameController* c) {
        return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == e.cdevice.which;
      });
      if (it != m_controllers.end()) {
        SDL_GameControllerClose(*it);
        m_controllers.erase(it);
      }
    }
    state.handleEvent(e);
  }
}

}  // namespace bd
