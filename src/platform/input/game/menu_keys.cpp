// SPDX-License-Identifier: Apache-2.0
#include "platform/input/game/menu_keys.h"

#include "platform/ui/ui.h"

#include <utility>

namespace bd {

namespace {

// Turns a frame's key and pad presses into actions on the UI's focus. A waiting capture comes
// first: it takes the lowest-numbered key that went down and ends the frame's work, pad presses
// included. Otherwise keys act in index order, whatever order they were pressed in, and the pad
// follows. All callers share one capture.
constexpr std::pair<Key, NavAction> kKeyActions[] = {
    {Key::Up, NavAction::Up},       {Key::Down, NavAction::Down},     {Key::Left, NavAction::Left},
    {Key::Right, NavAction::Right}, {Key::Return, NavAction::Submit}, {Key::Escape, NavAction::Cancel}};

constexpr std::pair<PadButton, NavAction> kPadActions[] = {
    {PadButton::DPadUp, NavAction::Up},       {PadButton::DPadDown, NavAction::Down},
    {PadButton::DPadLeft, NavAction::Left},   {PadButton::DPadRight, NavAction::Right},
    {PadButton::A, NavAction::Submit},        {PadButton::B, NavAction::Cancel}};

bool down(const InputFrame& f, Key k) { return f.down[static_cast<std::size_t>(k)]; }
bool held(const InputFrame& f, Key k) { return f.held[static_cast<std::size_t>(k)]; }

std::function<void(Key)>& capture() {
  static std::function<void(Key)> take;
  return take;
}

// Hands the frame's first key down to the capture; true when the capture took one.
bool captured(const InputFrame& frame) {
  if (!capture()) return false;
  for (std::size_t i = 1; i < kKeyCount; ++i)
    if (down(frame, static_cast<Key>(i))) {
      // Moved out and cleared before the call, so `take` can itself ask for another key; clearing
      // afterwards would wipe that new capture.
      auto take = std::move(capture());
      capture() = nullptr;
      take(static_cast<Key>(i));
      return true;
    }
  return false;
}

}  // namespace

void MenuKeys::forward(const InputFrame& frame) {
  FocusNavigator& focus = UiSystem::get().focus();
  // The pointers were handled earlier in the frame and may have changed the screen, so the focus
  // is renewed before any press acts on it.
  focus.refresh();
  if (captured(frame)) {
    focus.refresh();
    return;
  }
  for (std::size_t i = 1; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    if (!down(frame, k)) continue;
    bool navigation = false;
    for (const auto& [key, action] : kKeyActions)
      if (key == k) {
        focus.navigate(action);
        navigation = true;
      }
    if (k == Key::Tab) {
      // Shift is read as held, not as an edge, because it usually goes down in a frame before Tab
      // does.
      const bool shift = held(frame, Key::LeftShift) || held(frame, Key::RightShift);
      focus.navigate(shift ? NavAction::Previous : NavAction::Next);
      navigation = true;
    }
    // Keys that navigate stop short of this, so a shortcut on Return or Tab is not pressed from
    // here.
    if (!navigation) focus.pressShortcut(k);
  }
  if (frame.pad.connected)
    for (const auto& [button, action] : kPadActions)
      if (frame.pad.wentDown(button)) focus.navigate(action);
  focus.refresh();  // a press may have changed the screen
}

void MenuKeys::captureNextKey(std::function<void(Key)> take) { capture() = std::move(take); }
void MenuKeys::cancelCapture() { capture() = nullptr; }
bool MenuKeys::capturing() { return static_cast<bool>(capture()); }

}  // namespace bd
