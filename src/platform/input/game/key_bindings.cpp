// SPDX-License-Identifier: Apache-2.0
#include "platform/input/game/key_bindings.h"

#include "platform/core/installed.h"

#include "platform/store/settings_store.h"

namespace bd {

namespace {

// Holds two key slots for each driving action and moves them to and from the settings store as key
// names. Actions index both the slot table and this name list by enum value, so the list must stay
// in DriveAction order. bind and load each leave a key in at most one slot. Neither of them counts
// as a change by itself: code that edits current() has to call changed() for the revision to move.
constexpr std::array<std::string_view, kDriveActionCount> kActionNames = {"Gas", "Brake", "SteerLeft", "SteerRight",
                                                                           "Handbrake"};

// The bindings in force and a count of their changes (what caches them compares it).
struct Bindings {
  KeyBindings current = KeyBindings::defaults();
  unsigned revision = 0;
};
Installed<Bindings> g_bindings;  // made by the engine

bool validSlot(int slot) { return slot >= 0 && slot < KeyBindings::kSlots; }

// An entry that is not a string, or whose name is unknown or not bindable, gives the fallback,
// while an empty string is a real choice and stays free. For Gas slot 0, "Escape" gives back the
// default Up, but an empty name gives Key::Unknown.
Key storedKey(const SettingsStore& store, const std::string& k, Key fallback) {
  if (store.typeOf(k) != SettingsStore::Type::String) return fallback;
  const std::string name = store.getString(k);
  if (name.empty()) return Key::Unknown;  // a slot the player left free
  Key key{};
  return keyFromName(name, key) && KeyBindings::bindable(key) ? key : fallback;
}

}  // namespace

std::string_view actionName(DriveAction a) {
  const auto i = static_cast<std::size_t>(a);
  // Count or a value beyond it gives an empty name instead of reading past the list.
  return i < kActionNames.size() ? kActionNames[i] : "";
}

bool actionFromName(std::string_view name, DriveAction& out) {
  for (std::size_t i = 0; i < kActionNames.size(); ++i)
    if (kActionNames[i] == name) {
      out = static_cast<DriveAction>(i);
      return true;
    }
  // With no match, `out` keeps the value it had.
  return false;
}

std::string keyLabel(Key key) {
  switch (key) {
    case Key::Unknown: return "-";
    case Key::Up: return "Up arrow";
    case Key::Down: return "Down arrow";
    case Key::Left: return "Left arrow";
    case Key::Right: return "Right arrow";
    case Key::LeftShift: return "Left Shift";
    case Key::RightShift: return "Right Shift";
    case Key::LeftControl: return "Left Ctrl";
    case Key::RightControl: return "Right Ctrl";
    case Key::LeftAlt: return "Left Alt";
    case Key::RightAlt: return "Right Alt";
    case Key::LeftBracket: return "[";
    case Key::RightBracket: return "]";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Slash: return "/";
    case Key::Semicolon: return ";";
    case Key::Quote: return "'";
    case Key::Minus: return "-";
    case Key::Equals: return "=";
    case Key::Backslash: return "\\";
    case Key::PageUp: return "Page Up";
    case Key::PageDown: return "Page Down";
    default: break;
  }
  // Keys without a label above show their stored name, and a "Digit" prefix is cut, so "Digit1"
  // reads "1". The key must be below kKeyCount, as it indexes the name table directly.
  const std::string_view name = kKeyNames[static_cast<std::size_t>(key)];
  if (name.starts_with("Digit")) return std::string(name.substr(5));
  return std::string(name);
}

KeyBindings KeyBindings::defaults() {
  KeyBindings b;
  // Rows follow DriveAction order. The handbrake's second slot starts free.
  b.m_keys = {{{Key::Up, Key::W}, {Key::Down, Key::S}, {Key::Left, Key::A}, {Key::Right, Key::D},
               {Key::Space, Key::Unknown}}};
  return b;
}

KeyBindings& KeyBindings::current() { return g_bindings->current; }

EnginePart KeyBindings::enginePart() { return g_bindings.make(); }

unsigned KeyBindings::revision() { return g_bindings->revision; }
void KeyBindings::changed() { ++g_bindings->revision; }

Key KeyBindings::key(DriveAction action, int slot) const {
  const auto a = static_cast<std::size_t>(action);
  if (a >= kDriveActionCount || !validSlot(slot)) return Key::Unknown;
  return m_keys[a][static_cast<std::size_t>(slot)];
}

bool KeyBindings::held(const InputFrame& f, DriveAction action) const {
  for (int slot = 0; slot < kSlots; ++slot) {
    const Key k = key(action, slot);
    // Free slots are passed over, and either slot is enough to hold the action.
    if (k != Key::Unknown && f.held[static_cast<std::size_t>(k)]) return true;
  }
  return false;
}

bool KeyBindings::bindable(Key k) {
  switch (k) {
    case Key::Unknown:
    case Key::Count:
    case Key::Escape:
    case Key::Return:
    case Key::Tab:
    case Key::F11:
    case Key::F12:
    case Key::Z:
    case Key::X:
    case Key::C:
      return false;
    default:
      // The bound matters beyond this check: held, load and save use a bound key as an array index
      // without testing it again.
      return static_cast<std::size_t>(k) < kKeyCount;
  }
}

bool KeyBindings::bind(DriveAction action, int slot, Key k) {
  const auto a = static_cast<std::size_t>(action);
  if (a >= kDriveActionCount || !validSlot(slot)) return false;
  if (k != Key::Unknown && !bindable(k)) return false;
  // The key is cleared from the whole table before it is written, so no duplicate can remain. From
  // the defaults, binding W to Brake slot 1 leaves Gas with Up alone and Brake with Down and W; S,
  // which was in that slot, then drives nothing.
  if (k != Key::Unknown)
    for (auto& slots : m_keys)
      for (Key& other : slots)
        if (other == k) other = Key::Unknown;
  m_keys[a][static_cast<std::size_t>(slot)] = k;
  return true;
}

std::string KeyBindings::storeKey(DriveAction action, int slot) {
  // Saved settings are found by this text, so renaming an action or the prefix would make load
  // miss them and use the defaults.
  return kStorePrefix + std::string(actionName(action)) + "." + std::to_string(slot);
}

void KeyBindings::load(const SettingsStore& store) {
  // Gaps are filled from the defaults, not from the keys this object held before.
  const KeyBindings fallback = defaults();
  for (std::size_t a = 0; a < kDriveActionCount; ++a)
    for (int s = 0; s < kSlots; ++s)
      m_keys[a][static_cast<std::size_t>(s)] =
          storedKey(store, storeKey(static_cast<DriveAction>(a), s), fallback.m_keys[a][static_cast<std::size_t>(s)]);
  // A key named twice drives the first action that names it.
  std::array<bool, kKeyCount> seen{};
  // Stored keys can also clash with defaults filled in above. If only Brake slot 0 is stored, as
  // "W", Gas slot 1 has W by default and comes first, so Brake slot 0 ends up free.
  for (auto& slots : m_keys)
    for (Key& k : slots) {
      if (k == Key::Unknown) continue;
      if (seen[static_cast<std::size_t>(k)]) k = Key::Unknown;
      else seen[static_cast<std::size_t>(k)] = true;
    }
}

void KeyBindings::save(SettingsStore& store) const {
  for (std::size_t a = 0; a < kDriveActionCount; ++a)
    for (int s = 0; s < kSlots; ++s) {
      // A free slot is written as an empty name rather than left out, since load would read a
      // missing entry as the default key.
      const Key k = m_keys[a][static_cast<std::size_t>(s)];
      store.setString(storeKey(static_cast<DriveAction>(a), s),
                      k == Key::Unknown ? std::string_view() : kKeyNames[static_cast<std::size_t>(k)]);
    }
}

}  // namespace bd
