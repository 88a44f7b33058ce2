#pragma once
// SPDX-License-Identifier: Apache-2.0
// What the player did this frame, from SDL events: keys held and their edges, the pointer axes,
// pointers (the mouse and every touching finger) in 1280x720 reference coordinates, the first game
// controller, the tilt, and the app's focus, minimise and close requests. Feeding events is pure
// (no window or device needed), so tests can drive it with made-up SDL events.
#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/input/keys.h"
#include "platform/render/letterbox.h"

namespace bd {

// The key an SDL scancode stands for (Unknown when the game has no use for it).
Key keyFromScancode(SDL_Scancode scancode);
std::string_view keyName(Key key);

struct Pointer {
  int id = 0;                    // 0 = the mouse, 1 and up = fingers in the order they touched
  glm::vec2 position{0};         // reference units, top-left origin
  glm::vec2 delta{0};            // moved this frame, reference units
  glm::vec2 pressPosition{0};    // where the press began
  bool held = false;             // pressed now (mouse: left button)
  bool pressed = false;          // went down this frame
  bool released = false;         // came up this frame
  bool touch = false;
};

struct Gamepad {
  bool connected = false;
  std::int32_t instanceId = -1;  // SDL joystick instance
  glm::vec2 leftStick{0};        // -1..1, x right, y up, dead zone removed
  glm::vec2 rightStick{0};       // the same for the right stick (the orbit camera)
  float leftTrigger = 0;         // 0..1
  float rightTrigger = 0;        // 0..1
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> held{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> down{};
  std::array<bool, static_cast<std::size_t>(PadButton::Count)> up{};
};

enum class TiltSource { Keyboard, Gamepad, Sensor };
enum class AppEvent { Background, Foreground };

class InputState {
 public:
  // "Mouse X" / "Mouse Y" read the frame's mouse motion in window pixels times this, the scale the
  // camera's orbit speeds are set for.
  static constexpr float kMouseAxisScale = 0.1f;
  // One wheel notch reads 0.1 on "Mouse ScrollWheel".
  static constexpr float kWheelAxisScale = 0.1f;
  static constexpr float kStickDeadZone = 0.15f;
  static constexpr float kGravity = 9.80665f;  // m/s²

  // Clears this frame's edges, deltas and axes; fingers lifted last frame are dropped.
  void beginFrame();
  void handleEvent(const SDL_Event& event);
  // Window size in window units (SDL's pointer coordinates), for the reference mapping. Window
  // size events update it too.
  void setWindowSize(int width, int height);
  const Letterbox& mapping() const { return m_box; }

  bool keyHeld(Key k) const { return m_held[index(k)]; }
  bool keyDown(Key k) const { return m_down[index(k)]; }
  bool keyUp(Key k) const { return m_up[index(k)]; }
  bool anyKeyDown() const;

  // "Mouse X" (right positive), "Mouse Y" (up positive), "Mouse ScrollWheel" (away from the
  // player positive), "Horizontal" and "Vertical" (arrows, WASD or left stick, -1..1). 0 for any
  // other name.
  float axis(std::string_view name) const;

  const std::vector<Pointer>& pointers() const { return m_pointers; }
  const Pointer* pointer(int id) const;
  bool mouseButtonHeld(int sdlButton) const;

  const Gamepad& gamepad() const { return m_pad; }
  // The gamepad in use was unplugged this frame.
  bool padLost() const { return m_padLost; }
  bool padHeld(PadButton b) const { return m_pad.held[static_cast<std::size_t>(b)]; }
  bool padDown(PadButton b) const { return m_pad.down[static_cast<std::size_t>(b)]; }

  // Tilt in g (x: tilted right positive, y: tilted away positive, z). From the accelerometer once
  // it has reported, otherwise from the gamepad's left stick while one is connected, otherwise
  // from the arrow keys.
  glm::vec3 tilt() const;
  TiltSource tiltSource() const;

  bool quitRequested() const { return m_quit; }
  bool inBackground() const { return m_background; }
  // Background / foreground changes this frame, in order.
  const std::vector<AppEvent>& appEvents() const { return m_appEvents; }

 private:
  // The handler of each kind of SDL event (the table in input_state.cpp).
  struct EventRoute {
    std::uint32_t type;
    void (InputState::*handler)(const SDL_Event&);
  };
  static const EventRoute kRoutes[];
  void onKey(const SDL_Event& e);
  void onMouseMotion(const SDL_Event& e);
  void onMouseButton(const SDL_Event& e);
  void onMouseWheel(const SDL_Event& e);
  void onFingerDown(const SDL_Event& e);
  void onFingerMoveOrUp(const SDL_Event& e);
  void onPadRemoved(const SDL_Event& e);
  void onPadAxis(const SDL_Event& e);
  void onPadButton(const SDL_Event& e);
  // Takes the first pad heard from; true when the event is that pad's.
  bool adoptPad(std::int32_t which);
  void onSensor(const SDL_Event& e);
  void onWindow(const SDL_Event& e);
  void onAppBackground(const SDL_Event& e);
  void onAppForeground(const SDL_Event& e);
  void onQuit(const SDL_Event& e);
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  void setKey(Key k, bool down);
  void setBackground(bool background);
  Pointer& mousePointer();
  Pointer* fingerPointer(std::int64_t finger);
  glm::vec2 toReference(glm::vec2 windowPixel) const { return m_box.windowToReference(windowPixel); }

  std::array<bool, kKeyCount> m_held{}, m_down{}, m_up{};
  float m_mouseX = 0, m_mouseY = 0, m_wheel = 0;
  std::vector<Pointer> m_pointers;
  std::vector<std::pair<std::int64_t, int>> m_fingers;  // SDL finger id -> pointer id
  std::uint32_t m_mouseButtons = 0;
  Letterbox m_box = computeLetterbox(1280, 720);
  Gamepad m_pad;
  bool m_padLost = false;
  glm::vec3 m_accel{0, 0, 0};
  bool m_sensorSeen = false;
  bool m_quit = false;
  bool m_focused = true, m_minimised = false, m_background = false;
  std::vector<AppEvent> m_appEvents;
};

// Feeds a whole sequence of events, in order, into `state` (without starting a new frame).
void translateEvents(InputState& state, std::span<const SDL_Event> events);

}  // namespace bd
