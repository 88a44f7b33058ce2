#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's side of player input. `Input` is what behaviours read (keys and their edges, the
// pointer axes); the pointer bridge hands presses, drags and releases to the UI model; the driving
// input turns keyboard, gamepad and the on-screen controls (pedals and steering buttons, the
// steering wheel, tilt with its "set centre" calibration) into the vehicle controller's input.
// The window loop feeds all three once a frame through GameInput; headless runs feed nothing, so
// every key reads up and every axis 0.
#include <string_view>

#include "platform/input/game/driving_input.h"
#include "platform/input/game/input_frame.h"
#include "platform/input/game/pointer_bridge.h"

namespace bd {

class EnginePart;

class InputState;

class Input {
 public:
  // The frame the window loop feeds, made by the engine.
  static EnginePart enginePart();
  static bool getKey(Key key);      // held now
  static bool getKeyDown(Key key);  // went down this frame
  static bool getKeyUp(Key key);    // came up this frame
  static bool anyKeyDown();
  // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical"; 0 for any other name.
  static float getAxis(std::string_view name);
  static const InputFrame& current();

  // The frame's input (the window loop), or nothing at all.
  static void feed(InputFrame frame);
  static void clear();
};

// The input backend's state as a plain frame.
InputFrame snapshotOf(const InputState& state);

// Everything the window loop does with input once a frame, in order: the facade, the UI's
// pointers, the UI's keyboard and gamepad focus, then the driving input (which reads the UI's
// held pedals).
class GameInput {
 public:
  GameInput() = default;
  ~GameInput();
  GameInput(const GameInput&) = delete;
  GameInput& operator=(const GameInput&) = delete;

  // Makes the driving input the vehicle controller's player input.
  void install();
  void uninstall();
  // `seconds` of real time since the last frame.
  void frame(const InputState& state, float seconds);
  void frame(const InputFrame& input, float seconds);
  // The app went to the background: every held pointer lets go and keys read up.
  void releaseAll();

  DrivingInput& driving() { return m_driving; }
  PointerBridge& pointers() { return m_pointers; }

 private:
  PointerBridge m_pointers;
  DrivingInput m_driving;
  bool m_installed = false;
};

}  // namespace bd
