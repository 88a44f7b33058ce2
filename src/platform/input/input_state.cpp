// SPDX-License-Identifier: Apache-2.0
#include "platform/input/input_state.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

// Turns SDL events into per-frame input state that the game reads through const queries.
// handleEvent() looks an event's type up in kRoutes and calls one handler, which updates held
// flags, one-frame edges, summed motion or the window and app state. The caller runs beginFrame()
// first and then feeds the frame's events, because edges and deltas pile up until the next
// beginFrame() clears them, while held state lasts across frames. Pointer positions go through the
// letterbox mapping, so a size event affects the pointer events after it. axis() and tilt()
// combine keyboard, stick and sensor values when asked and store nothing.
float stickValue(Sint16 raw, float deadZone) {
  // Sint16 runs from -32768 to 32767, so full negative divides to slightly below -1 and the clamp
  // brings it back to -1.
  const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
  const float a = std::abs(v);
  // With a dead zone of 0.15, raw 3276 (about 0.1) reads 0, while raw 16384 (about 0.5) goes on to
  // give (0.5 - 0.15) / 0.85, about 0.41. The dead zone must stay below 1 or the division below
  // breaks down.
  if (a < deadZone) return 0.0f;
  // Rescale so the value still starts at 0 at the edge of the dead zone and reaches 1.
  return std::copysign((a - deadZone) / (1.0f - deadZone), v);
}

// Gives the slot in Gamepad's held, down and up arrays. Buttons without a PadButton, such as the
// shoulders, give -1, which onPadButton() must test before using it as an index.
int padButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(PadButton::A);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(PadButton::B);
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(PadButton::X);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(PadButton::DPadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(PadButton::DPadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(PadButton::DPadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(PadButton::DPadRight);
    default: return -1;
  }
}

}  // namespace

// Scancodes name physical key positions, so W, A, S and D keep their places on the keyboard
// whatever letters the player's layout prints there.
Key keyFromScancode(SDL_Scancode s) {
  switch (s) {
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_C: return Key::C;
    case SDL_SCANCODE_X: return Key::X;
    case SDL_SCANCODE_Z: return Key::Z;
    case SDL_SCANCODE_P: return Key::P;
    case SDL_SCANCODE_R: return Key::R;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape;  // a phone's back button
    case SDL_SCANCODE_F11: return Key::F11;
    case SDL_SCANCODE_RETURN: return Key::Return;
    // Both Enter keys share one Key and so one held flag, as Escape and the back button do:
    // pressing the second while the first is held makes no new down edge.
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_B: return Key::B;
    case SDL_SCANCODE_E: return Key::E;
    case SDL_SCANCODE_F: return Key::F;
    case SDL_SCANCODE_G: return Key::G;
    case SDL_SCANCODE_H: return Key::H;
    case SDL_SCANCODE_I: return Key::I;
    case SDL_SCANCODE_J: return Key::J;
    case SDL_SCANCODE_K: return Key::K;
    case SDL_SCANCODE_L: return Key::L;
    case SDL_SCANCODE_M: return Key::M;
    case SDL_SCANCODE_N: return Key::N;
    case SDL_SCANCODE_O: return Key::O;
    case SDL_SCANCODE_Q: return Key::Q;
    case SDL_SCANCODE_T: return Key::T;
    case SDL_SCANCODE_U: return Key::U;
    case SDL_SCANCODE_V: return Key::V;
    case SDL_SCANCODE_Y: return Key::Y;
    case SDL_SCANCODE_1: return Key::Digit1;
    case SDL_SCANCODE_2: return Key::Digit2;
    case SDL_SCANCODE_3: return Key::Digit3;
    case SDL_SCANCODE_4: return Key::Digit4;
    case SDL_SCANCODE_5: return Key::Digit5;
    case SDL_SCANCODE_6: return Key::Digit6;
    case SDL_SCANCODE_7: return Key::Digit7;
    case SDL_SCANCODE_8: return Key::Digit8;
    case SDL_SCANCODE_9: return Key::Digit9;
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_F12: return Key::F12;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    default: return Key::Unknown;
  }
}

// The bounds test covers Key::Count and values cast from larger numbers, which have no entry in
// the table.
std::string_view keyName(Key k) {
  const auto i = static_cast<std::size_t>(k);
  return i < kKeyNames.size() ? kKeyNames[i] : "Unknown";
}

// Must run before the frame's events are handled, or it wipes the edges they set. Held keys,
// buttons, sticks and the last sensor reading are left alone, since SDL reports changes and not
// what is still held.
void InputState::beginFrame() {
  m_down.fill(false);
  m_up.fill(false);
  m_mouseX = m_mouseY = m_wheel = 0;
  m_pad.down.fill(false);
  m_pad.up.fill(false);
  m_padLost = false;
  m_appEvents.clear();
  // Fingers lifted during the last frame leave; the mouse pointer stays to report hovering.
  std::erase_if(m_pointers, [](const Pointer& p) { return p.touch && p.released; });
  // Runs after the pointers are dropped, so no SDL finger stays tied to a number that a later
  // touch may be given.
  std::erase_if(m_fingers, [this](const auto& f) { return pointer(f.second) == nullptr; });
  // Has to follow the removal above, which finds lifted fingers by the released flag cleared here.
  for (Pointer& p : m_pointers) {
    p.delta = glm::vec2(0);
    p.pressed = p.released = false;
  }
}

// Only the mapping changes. Pointer positions already stored keep their old values until their
// next event.
void InputState::setWindowSize(int width, int height) { m_box = computeLetterbox(width, height); }

// An edge is recorded only when the held state really changes. A key tapped within one frame ends
// with down and up both true and held false, so keyDown() still sees the tap.
void InputState::setKey(Key k, bool down) {
  if (k == Key::Unknown) return;
  const std::size_t i = index(k);
  if (down && !m_held[i]) m_down[i] = true;
  if (!down && m_held[i]) m_up[i] = true;
  m_held[i] = down;
}

// Several causes can report the same state, for instance lost focus followed by minimising. Only a
// real change is queued, so Background and Foreground alternate in appEvents().
void InputState::setBackground(bool background) {
  if (background == m_background) return;
  m_background = background;
  m_appEvents.push_back(background ? AppEvent::Background : AppEvent::Foreground);
}

// The mouse gets its entry on first use, with the default id 0. Inserting at the front shifts the
// fingers and may reallocate the vector, so a Pointer reference taken before this call may no
// longer be valid.
Pointer& InputState::mousePointer() {
  for (Pointer& p : m_pointers) {
    if (p.id == 0) return p;
  }
  m_pointers.insert(m_pointers.begin(), Pointer{});
  return m_pointers.front();
}

// Goes from SDL's finger id to the small pointer number and then to the entry, or null for a
// finger not being tracked. The result points into m_pointers, so use it before that vector
// changes.
Pointer* InputState::fingerPointer(std::int64_t finger) {
  for (const auto& [f, id] : m_fingers) {
    if (f == finger) {
      for (Pointer& p : m_pointers) {
        if (p.id == id) return &p;
      }
    }
  }
  return nullptr;
}

const Pointer* InputState::pointer(int id) const {
  for (const Pointer& p : m_pointers) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

bool InputState::mouseButtonHeld(int sdlButton) const {
  // SDL counts buttons from 1, so the left button (1) is bit 0 and the right one (3) is bit 2. The
  // range test keeps the shift within 0..31.
  return sdlButton >= 1 && sdlButton <= 32 && (m_mouseButtons & (1u << (sdlButton - 1))) != 0;
}

bool InputState::anyKeyDown() const {
  // Starts past slot 0, Key::Unknown, which setKey() never sets.
  return std::any_of(m_down.begin() + 1, m_down.end(), [](bool b) { return b; });
}

// ---- events ---------------------------------------------------------------------------------

// Which handler an SDL event goes to: one row per event type, in the groups below.
const InputState::EventRoute InputState::kRoutes[] = {
    {SDL_KEYDOWN, &InputState::onKey},
    {SDL_KEYUP, &InputState::onKey},
    {SDL_MOUSEMOTION, &InputState::onMouseMotion},
    {SDL_MOUSEBUTTONDOWN, &InputState::onMouseButton},
    {SDL_MOUSEBUTTONUP, &InputState::onMouseButton},
    {SDL_MOUSEWHEEL, &InputState::onMouseWheel},
    {SDL_FINGERDOWN, &InputState::onFingerDown},
    {SDL_FINGERMOTION, &InputState::onFingerMoveOrUp},
    {SDL_FINGERUP, &InputState::onFingerMoveOrUp},
    {SDL_CONTROLLERDEVICEREMOVED, &InputState::onPadRemoved},
    {SDL_CONTROLLERAXISMOTION, &InputState::onPadAxis},
    {SDL_CONTROLLERBUTTONDOWN, &InputState::onPadButton},
    {SDL_CONTROLLERBUTTONUP, &InputState::onPadButton},
    {SDL_SENSORUPDATE, &InputState::onSensor},
    {SDL_WINDOWEVENT, &InputState::onWindow},
    {SDL_APP_WILLENTERBACKGROUND, &InputState::onAppBackground},
    {SDL_APP_DIDENTERBACKGROUND, &InputState::onAppBackground},
    {SDL_APP_DIDENTERFOREGROUND, &InputState::onAppForeground},
    {SDL_QUIT, &InputState::onQuit},
    // SDL_CONTROLLERDEVICEADDED has no row: the device index becomes an instance id once opened,
    // and InputDevices reports the opened pad.
};

// The first matching row handles the event; a type without a row is ignored.
void InputState::handleEvent(const SDL_Event& e) {
  for (const EventRoute& r : kRoutes)
    if (r.type == e.type) return (this->*r.handler)(e);
}

void InputState::onKey(const SDL_Event& e) {
  // Auto-repeat events are skipped here. Any SDL_KEYUP is passed on as a release.
  if (e.key.repeat == 0) setKey(keyFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
}

void InputState::onMouseMotion(const SDL_Event& e) {
  if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // a finger, reported as a finger
  // Sums the relative motion of every event in the frame: moves of 4 and 6 pixels to the right
  // read 1.0 on "Mouse X".
  m_mouseX += static_cast<float>(e.motion.xrel) * kMouseAxisScale;
  m_mouseY -= static_cast<float>(e.motion.yrel) * kMouseAxisScale;  // up is positive
  // Asked before mousePointer() creates the entry. Otherwise the first motion would count as a
  // jump from (0, 0) to wherever the mouse is.
  const bool known = pointer(0) != nullptr;
  Pointer& p = mousePointer();
  const glm::vec2 to = toReference({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
  // Added up, since one frame may bring several motion events, and worked out before the old
  // position is overwritten.
  if (known) p.delta += to - p.position;
  p.position = to;
}

void InputState::onMouseButton(const SDL_Event& e) {
  if (e.button.which == SDL_TOUCH_MOUSEID) return;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (e.button.button >= 1 && e.button.button <= 32) {
    // Every button from 1 to 32 is kept in the mask for mouseButtonHeld(); only the left one goes
    // on to drive the pointer below.
    const std::uint32_t bit = 1u << (e.button.button - 1);
    m_mouseButtons = down ? (m_mouseButtons | bit) : (m_mouseButtons & ~bit);
  }
  if (e.button.button != SDL_BUTTON_LEFT) return;
  Pointer& p = mousePointer();
  p.position = toReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
  if (down && !p.held) {
    p.pressed = true;
    p.pressPosition = p.position;
  }
  // A release counts only after a press that was seen here. A click within one frame leaves
  // pressed and released both true.
  if (!down && p.held) p.released = true;
  p.held = down;
}

void InputState::onMouseWheel(const SDL_Event& e) {
  if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
  float y = e.wheel.preciseY;
  // With flipped ("natural") scrolling SDL reports the opposite sign, so negating it makes
  // positive mean away from the player again.
  if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
  m_wheel += y * kWheelAxisScale;
}

void InputState::onFingerDown(const SDL_Event& e) {
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, reported as the mouse
  // SDL gives finger positions as 0..1 fractions of the window, so they become window units before
  // the mapping: 0.5 across a 1280-wide window is 640.
  const glm::vec2 at = toReference({e.tfinger.x * static_cast<float>(m_box.windowWidth),
                                    e.tfinger.y * static_cast<float>(m_box.windowHeight)});
  Pointer* p = fingerPointer(e.tfinger.fingerId);
  if (!p) {
    // A lifted finger holds its number until the next beginFrame(). With fingers 1 and 2 down, a
    // third touch gets 3, or 1 once the first has been lifted and dropped.
    int id = 1;  // the lowest free finger number
    while (pointer(id)) ++id;
    m_pointers.push_back(Pointer{});
    // Taken after push_back, which may move the whole vector.
    p = &m_pointers.back();
    p->id = id;
    p->touch = true;
    m_fingers.emplace_back(e.tfinger.fingerId, id);
  }
  p->position = p->pressPosition = at;
  p->held = p->pressed = true;
  p->released = false;
}

void InputState::onFingerMoveOrUp(const SDL_Event& e) {
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
  Pointer* p = fingerPointer(e.tfinger.fingerId);
  // Covers a finger whose press was never handled, or which has already been lifted.
  if (!p) return;
  const glm::vec2 at = toReference({e.tfinger.x * static_cast<float>(m_box.windowWidth),
                                    e.tfinger.y * static_cast<float>(m_box.windowHeight)});
  // A lift carries a position too, so the last bit of movement is counted before the release is
  // marked.
  p->delta += at - p->position;
  p->position = at;
  if (e.type == SDL_FINGERUP) {
    p->held = false;
    // The pointer itself stays in the list so the game can see the release; beginFrame() removes
    // it.
    p->released = true;
    // The SDL finger id may come back for a new touch; it is a new pointer then.
    std::erase_if(m_fingers, [&](const auto& f) { return f.first == e.tfinger.fingerId; });
  }
}

void InputState::onPadRemoved(const SDL_Event& e) {
  if (m_pad.connected && e.cdevice.which == m_pad.instanceId) {
    // The reset zeroes the sticks and held buttons so nothing stays pressed, and leaves no up
    // edges. It also clears connected, which lets adoptPad() take the next pad that sends an axis
    // or button event.
    m_pad = Gamepad{};
    m_padLost = true;
  }
}

// One pad is followed at a time. While it is connected, events from other pads return false and
// their handlers drop them.
bool InputState::adoptPad(SDL_JoystickID which) {
  if (!m_pad.connected) {
    m_pad.connected = true;
    m_pad.instanceId = which;
  }
  return which == m_pad.instanceId;
}

void InputState::onPadAxis(const SDL_Event& e) {
  if (!adoptPad(e.caxis.which)) return;
  switch (e.caxis.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: m_pad.leftStick.x = stickValue(e.caxis.value, kStickDeadZone); break;
    // SDL's stick y grows downwards, so it is negated to make up positive; the right stick is
    // treated the same way.
    case SDL_CONTROLLER_AXIS_LEFTY: m_pad.leftStick.y = -stickValue(e.caxis.value, kStickDeadZone); break;
    case SDL_CONTROLLER_AXIS_RIGHTX: m_pad.rightStick.x = stickValue(e.caxis.value, kStickDeadZone); break;
    case SDL_CONTROLLER_AXIS_RIGHTY: m_pad.rightStick.y = -stickValue(e.caxis.value, kStickDeadZone); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      // Triggers rest at 0 and get no dead zone: a raw 16384 reads about 0.5.
      m_pad.leftTrigger = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, 0.0f, 1.0f);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      m_pad.rightTrigger = std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, 0.0f, 1.0f);
      break;
    default: break;
  }
}

void InputState::onPadButton(const SDL_Event& e) {
  if (!adoptPad(e.cbutton.which)) return;
  const int b = padButtonIndex(e.cbutton.button);
  if (b < 0) return;
  const auto i = static_cast<std::size_t>(b);
  const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
  // The same edge rule as setKey(): only a change of the held state counts.
  if (down && !m_pad.held[i]) m_pad.down[i] = true;
  if (!down && m_pad.held[i]) m_pad.up[i] = true;
  m_pad.held[i] = down;
}

void InputState::onSensor(const SDL_Event& e) {
  // Device axes (portrait frame, m/s², gravity included) turned into the landscape frame the
  // game is played in: the device lies on its left side, so its +y points to the player's left.
  m_accel = glm::vec3(e.sensor.data[1], e.sensor.data[2], e.sensor.data[0]) / kGravity;
  // Nothing clears this, so after the first reading tiltSource() stays on Sensor even if a gamepad
  // connects later.
  m_sensorSeen = true;
}

void InputState::onWindow(const SDL_Event& e) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      setWindowSize(e.window.data1, e.window.data2);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST: m_focused = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: m_focused = true; break;
    case SDL_WINDOWEVENT_MINIMIZED: m_minimised = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      // A window brought back is in front again, whether or not focus follows at once.
      m_minimised = false;
      m_focused = true;
      break;
    // Handled like SDL_QUIT. The request stays set, as nothing in this class takes it back.
    case SDL_WINDOWEVENT_CLOSE: m_quit = true; break;
    default: break;
  }
  // Worked out again after every window event from both flags, so a minimised window that gains
  // focus still counts as background.
  setBackground(m_minimised || !m_focused);
}

void InputState::onAppBackground(const SDL_Event&) {
  // Two SDL events lead here, and the second adds nothing to appEvents(). Setting the flag keeps a
  // later window event from working out foreground again.
  m_minimised = true;
  setBackground(true);
}

void InputState::onAppForeground(const SDL_Event&) {
  m_minimised = false;
  // Focus is set as well, otherwise the next window event could put the app back in the background
  // if no focus event had arrived.
  m_focused = true;
  setBackground(false);
}

void InputState::onQuit(const SDL_Event&) { m_quit = true; }

float InputState::axis(std::string_view name) const {
  if (name == "Mouse X") return m_mouseX;
  if (name == "Mouse Y") return m_mouseY;
  if (name == "Mouse ScrollWheel") return m_wheel;
  auto keys = [this](Key neg1, Key neg2, Key pos1, Key pos2) {
    // The bools subtract as ints to -1, 0 or 1. Two keys for the same direction still give 1, and
    // opposite ones cancel to 0.
    return static_cast<float>((keyHeld(pos1) || keyHeld(pos2)) - (keyHeld(neg1) || keyHeld(neg2)));
  };
  if (name == "Horizontal") {
    const float k = keys(Key::Left, Key::A, Key::Right, Key::D);
    // Keys win over the stick, which is read when no key is held or when the held ones cancel out.
    return k != 0 ? k : m_pad.leftStick.x;
  }
  if (name == "Vertical") {
    const float k = keys(Key::Down, Key::S, Key::Up, Key::W);
    return k != 0 ? k : m_pad.leftStick.y;
  }
  return 0;
}

TiltSource InputState::tiltSource() const {
  if (m_sensorSeen) return TiltSource::Sensor;
  if (m_pad.connected) return TiltSource::Gamepad;
  return TiltSource::Keyboard;
}

glm::vec3 InputState::tilt() const {
  switch (tiltSource()) {
    case TiltSource::Sensor: return m_accel;
    // Full stick stands for 1 g, the same scale as the sensor reading, with z left at 0.
    case TiltSource::Gamepad: return {m_pad.leftStick.x, m_pad.leftStick.y, 0};
    case TiltSource::Keyboard:
    default:
      // Only the arrows tilt here, unlike axis(), which takes WASD too. Right and Up together give
      // (1, 1, 0).
      return {static_cast<float>(keyHeld(Key::Right) - keyHeld(Key::Left)),
              static_cast<float>(keyHeld(Key::Up) - keyHeld(Key::Down)), 0};
  }
}

// Call beginFrame() first when the events belong to a new frame; otherwise their edges and deltas
// add to those already there.
void translateEvents(InputState& state, std::span<const SDL_Event> events) {
  for (const SDL_Event& e : events) state.handleEvent(e);
}

}  // namespace bd
