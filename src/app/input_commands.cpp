// SPDX-License-Identifier: Apache-2.0
// The driver's keyboard and gamepad commands: `key NAME...` and `pad NAME...` press and release
// keys or pad buttons one frame each, as a player would, so the UI's focus (arrows, Tab, Enter,
// Escape; d-pad, A, B) and button shortcuts are driven headless; `state.focus` names the focused
// control.
#include "app/app.h"

#include "platform/core/scene_object.h"
#include "platform/input/game/game_input.h"
#include "platform/input/game/menu_keys.h"
#include "platform/ui/ui.h"

namespace bd {

namespace {

using Json = Driver::Json;
using Reply = Driver::Reply;

Json focusedPath() {
  const Selectable* s = UiSystem::get().focus().focused();
  return s && UiSystem::get().focus().showing() ? Json(s->object().path()) : Json(nullptr);
}

// One frame with the press, as the window loop would feed it; the keys read up again after it.
void pressFor(Driver& d, const InputFrame& frame) {
  Input::feed(frame);
  MenuKeys::forward(frame);
  d.stepFrame();
  Input::clear();
}

// "Tab", "Shift+Tab", "Escape", "DownArrow", ...
bool keyFrame(const std::string& name, InputFrame& f) {
  std::string_view rest = name;
  if (rest.starts_with("Shift+")) {
    rest.remove_prefix(6);
    f.held[static_cast<std::size_t>(Key::LeftShift)] = true;
  }
  Key k{};
  if (!keyFromName(rest, k)) return false;
  f.held[static_cast<std::size_t>(k)] = f.down[static_cast<std::size_t>(k)] = true;
  return true;
}

}  // namespace

void addInputCommands(Driver& d) {
  using ErrorKind = Driver::ErrorKind;
  d.addCommand({"key", "key NAME...", "press and release keys one frame each (Tab, Shift+Tab, Return, Escape, DownArrow, ...)",
                [&d](const Driver::Args& a, const std::string&) {
    if (a.empty()) return Reply::usage("one key name or more");
    for (const std::string& name : a) {
      InputFrame f;
      if (!keyFrame(name, f)) return Reply::error(ErrorKind::Unknown, "key: unknown key '" + Driver::excerpt(name) + "'");
      pressFor(d, f);
    }
    return Reply::ok({{"key", a}, {"focus", focusedPath()}});
  }});
  d.addCommand({"pad", "pad BUTTON...", "press and release gamepad buttons one frame each (A, B, DPadUp, DPadDown, ...)",
                [&d](const Driver::Args& a, const std::string&) {
    if (a.empty()) return Reply::usage("one button name or more");
    for (const std::string& name : a) {
      PadButton b{};
      if (!padButtonFromName(name, b)) return Reply::error(ErrorKind::Unknown, "pad: unknown button '" + Driver::excerpt(name) + "'");
      InputFrame f;
      f.pad.connected = true;
      f.pad.held[static_cast<std::size_t>(b)] = f.pad.down[static_cast<std::size_t>(b)] = true;
      pressFor(d, f);
    }
    return Reply::ok({{"pad", a}, {"focus", focusedPath()}});
  }});
  d.addStateKey("focus", [] { return focusedPath(); });
}

}  // namespace bd
