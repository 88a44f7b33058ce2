// SPDX-License-Identifier: Apache-2.0
// The Input facade: the frame the window loop fed, read by behaviours.
#include "platform/input/game/game_input.h"

#include "platform/core/installed.h"
#include "platform/input/game/menu_keys.h"

#include <cmath>

namespace bd {

namespace {

// Keeps one shared InputFrame that the static getters read, and runs the step that replaces it
// each frame. GameInput stores the new frame there, then passes it to the UI pointers, the menu
// keys and last the driving input. The getters use the shared frame without checking that it
// exists, so the engine must have made it before anything reads or feeds input.
Installed<InputFrame> g_frame;  // made by the engine

InputFrame& state() { return *g_frame; }

// Key::Unknown and values at or past kKeyCount read as up, so an odd cast cannot index outside the
// array.
bool read(const std::array<bool, kKeyCount>& keys, Key k) {
  const auto i = static_cast<std::size_t>(k);
  return k != Key::Unknown && i < kKeyCount && keys[i];
}

// NaN and infinity become 0, so they cannot spread through the arithmetic of whoever reads an
// axis.
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

EnginePart Input::enginePart() { return g_frame.make(); }

bool Input::getKey(Key key) { return read(state().held, key); }
bool Input::getKeyDown(Key key) { return read(state().down, key); }
bool Input::getKeyUp(Key key) { return read(state().up, key); }

bool Input::anyKeyDown() {
  // Index 0 is skipped, as in snapshotOf, which leaves it unset.
  for (std::size_t i = 1; i < kKeyCount; ++i)
    if (state().down[i]) return true;
  return false;
}

float Input::getAxis(std::string_view name) {
  const InputFrame& f = state();
  if (name == "Mouse X") return finite(f.mouseX);
  if (name == "Mouse Y") return finite(f.mouseY);
  if (name == "Mouse ScrollWheel") return finite(f.wheel);
  if (name == "Horizontal") return finite(f.horizontal);
  if (name == "Vertical") return finite(f.vertical);
  return 0.0f;
}

const InputFrame& Input::current() { return state(); }
void Input::feed(InputFrame frame) { state() = std::move(frame); }
void Input::clear() { state() = InputFrame{}; }

// ---- the window loop's input step ---------------------------------------------------------------

GameInput::~GameInput() { uninstall(); }

void GameInput::install() {
  m_driving.install();
  m_installed = true;
}

void GameInput::uninstall() {
  // The destructor calls this too; the flag makes a repeated call do nothing, and an object that
  // was not installed leaves the shared frame alone.
  if (!m_installed) return;
  releaseAll();
  m_driving.uninstall();
  Input::clear();
  m_installed = false;
}

void GameInput::frame(const InputFrame& input, float seconds) {
  // Stored first, so a UI callback run by the steps below that asks Input for a key sees this
  // frame and not the last one.
  Input::feed(input);
  m_pointers.forward(input);
  MenuKeys::forward(input);
  m_driving.update(input, seconds);
}

void GameInput::releaseAll() {
  m_pointers.releaseAll();
  m_driving.release();
  // Keys held when the app left read up; the axes stop.
  InputFrame none;
  // Tilt is a sensor reading, not something held, so it carries over; a zero here would reach the
  // driving input as a level device. It must be read before the feed below overwrites the shared
  // frame.
  none.tilt = Input::current().tilt;
  Input::feed(none);
  m_driving.update(none, 0.0f);
}

}  // namespace bd
