// SPDX-License-Identifier: Apache-2.0
#include "menus/key_rebinding.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/game/menu_keys.h"
#include "platform/store/settings_store.h"

#include <string>

namespace bd {

namespace {

// Lets the player change driving keys and keeps the shown keys in step with the bindings. A
// pressed KeyBindingButton captures a key, take checks and binds it, and this helper saves the
// whole set before announcing the change. Buttons and lists do not call each other: each compares
// KeyBindings::revision() with the revision it last drew and rewrites its text when they differ.
// Code that changes the current bindings should therefore end with this call.
void store(const KeyBindings& keys) {
  keys.save(SettingsStore::instance());
  KeyBindings::changed();
}

// "Up arrow or W"; a free slot is left out; "-" when the action has no key at all.
std::string keysOf(DriveAction a) {
  const KeyBindings& k = KeyBindings::current();
  std::string out;
  for (int s = 0; s < KeyBindings::kSlots; ++s) {
    const Key key = k.key(a, s);
    if (key == Key::Unknown) continue;
    if (!out.empty()) out += " or ";
    out += keyLabel(key);
  }
  return out.empty() ? "-" : out;
}

}  // namespace

// ---- one slot -------------------------------------------------------------------------------------

void KeyBindingButton::onCreate() {
  DriveAction a{};
  // A wrong action name is only logged here. Listen, take and refresh look the name up again and
  // leave the bindings and the label alone when it is unknown.
  if (!actionFromName(action, a) || slot < 0 || slot >= KeyBindings::kSlots)
    log::warn(object().path() + ": no driving action \"" + action + "\" slot " + std::to_string(slot));
  if (Button* b = object().getBehaviour<Button>()) b->clicked.subscribe(this, &KeyBindingButton::Listen);
}

void KeyBindingButton::onActivate() { refresh(); }

void KeyBindingButton::onDeactivate() {
  // cancelCapture takes no owner, so only the button that is waiting may call it; otherwise hiding
  // an idle button could end another one's capture. The label still reads waitingText here and is
  // redrawn by onActivate.
  if (!m_waiting) return;
  setWaiting(false);
  MenuKeys::cancelCapture();
}

void KeyBindingButton::setWaiting(bool waiting) {
  Image* image = nullptr;
  if (Button* b = object().getBehaviour<Button>()) image = b->targetGraphic.get();
  if (!image) image = object().getBehaviour<Image>();
  // The normal colour is saved only on the change from idle to waiting. Saving it again during a
  // wait would store waitingColor as the colour to go back to. Both tests need the old m_waiting,
  // so it is updated last.
  if (image && waiting && !m_waiting) {
    m_color = image->color;
    image->color = waitingColor;
  } else if (image && !waiting && m_waiting) {
    image->color = m_color;
  }
  m_waiting = waiting;
}

void KeyBindingButton::onFrame() {
  // A waiting button skips the redraw, which would replace its prompt with the key name.
  if (!m_waiting && m_shown != KeyBindings::revision()) refresh();
}

void KeyBindingButton::Listen() {
  DriveAction a{};
  if (!actionFromName(action, a)) return;
  if (m_waiting) {
    setWaiting(false);
    MenuKeys::cancelCapture();
    refresh();
    return;
  }
  setWaiting(true);
  if (Text* t = label.get()) t->text = waitingText;
  // The button may go with its scene before a key comes: the capture only reaches it while it lives.
  Ref<KeyBindingButton> self(this);
  MenuKeys::captureNextKey([self](Key k) {
    if (KeyBindingButton* b = self.get()) b->take(k);
  });
}

void KeyBindingButton::take(Key k) {
  DriveAction a{};
  // A key that arrives after the wait has ended is dropped.
  if (!m_waiting || !actionFromName(action, a)) return;
  // Escape passes even if it is not bindable, because it has to reach the code below that ends the
  // wait.
  if (k != Key::Escape && !KeyBindings::bindable(k)) {
    // Menu keys and the screen's own keys keep their jobs: wait on for another key.
    Ref<KeyBindingButton> self(this);
    MenuKeys::captureNextKey([self](Key next) {
      if (KeyBindingButton* b = self.get()) b->take(next);
    });
    return;
  }
  setWaiting(false);
  if (k != Key::Escape) {
    KeyBindings& keys = KeyBindings::current();
    // When bind refuses the key nothing is saved, and the refresh below puts the slot's present
    // key back on the label.
    if (keys.bind(a, slot, k)) {
      store(keys);
      log::info("keys: " + action + " on " + std::string(kKeyNames[static_cast<std::size_t>(k)]));
    }
  }
  refresh();
}

void KeyBindingButton::refresh() {
  DriveAction a{};
  // The revision is noted even when there is no label or the action is unknown, so onFrame does
  // not retry every frame.
  m_shown = KeyBindings::revision();
  if (Text* t = label.get(); t && actionFromName(action, a)) t->text = keyLabel(KeyBindings::current().key(a, slot));
}

void KeyBindingButton::describe(TypeBuilder<KeyBindingButton>& t) {
  t.field("action", &KeyBindingButton::action)
      .field("slot", &KeyBindingButton::slot)
      .field("label", &KeyBindingButton::label)
      .field("waitingText", &KeyBindingButton::waitingText)
      .field("waitingColor", &KeyBindingButton::waitingColor)
      .property("waiting", &KeyBindingButton::waiting)
      .op("Listen", &KeyBindingButton::Listen);
}

// ---- the list -------------------------------------------------------------------------------------

std::string KeyListText::fill(const std::string& format) {
  std::string out;
  out.reserve(format.size() + 64);
  for (std::size_t i = 0; i < format.size();) {
    DriveAction a{};
    // Only a brace pair around a known action is replaced. For "{Gas}" at 0, close is 4, the name
    // is "Gas" and reading goes on at 5. With an unknown name just the "{" is copied and the scan
    // moves one character, so "{{Gas}" still has its inner part filled.
    const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
    if (close != std::string::npos && actionFromName(std::string_view(format).substr(i + 1, close - i - 1), a)) {
      out += keysOf(a);
      i = close + 1;
    } else {
      out += format[i++];
    }
  }
  return out;
}

void KeyListText::onCreate() {
  Text* t = label ? label.get() : object().getBehaviour<Text>();
  // The template has to be copied before the first fill, since onFrame overwrites the label and
  // the braces are then gone.
  if (format.empty() && t) format = t->text;
}

void KeyListText::onActivate() {
  // Forgets the revision last drawn, so the call below refills the text at once instead of a frame
  // later.
  m_shown = ~0u;
  onFrame();
}

void KeyListText::onFrame() {
  if (m_shown == KeyBindings::revision()) return;
  m_shown = KeyBindings::revision();
  if (Text* t = label ? label.get() : object().getBehaviour<Text>()) t->text = fill(format);
}

void KeyListText::describe(TypeBuilder<KeyListText>& t) {
  t.field("label", &KeyListText::label).field("format", &KeyListText::format);
}

// ---- the panel ------------------------------------------------------------------------------------

void KeyBindingsPanel::ResetKeys() {
  // Replaces the bindings of all actions together. No label is touched here; they follow through
  // the revision.
  KeyBindings::current() = KeyBindings::defaults();
  store(KeyBindings::current());
  log::info("keys: back to the first keys");
}

void KeyBindingsPanel::describe(TypeBuilder<KeyBindingsPanel>& t) { t.op("ResetKeys", &KeyBindingsPanel::ResetKeys); }

}  // namespace bd
