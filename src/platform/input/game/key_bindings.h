#pragma once
// SPDX-License-Identifier: Apache-2.0
// The keyboard keys that drive the bus: two keys for each driving action, which the player may
// change on the settings panel. The driving input reads them every frame; the settings store
// keeps them as key names under "KeyBinding.<action>.<slot>" ("KeyBinding.Gas.0" = "UpArrow"),
// an empty name for a slot left free. A key drives one action: binding it to another slot frees
// it where it was. The menu keys (Escape, Return, Tab), F11, F12 and the keys that clear the
// screen's effects (Z, X, C) keep their own jobs and cannot be bound.
#include "platform/input/game/input_frame.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bd {

class EnginePart;

class SettingsStore;

enum class DriveAction : std::uint8_t { Gas, Brake, SteerLeft, SteerRight, Handbrake, Count };
constexpr std::size_t kDriveActionCount = static_cast<std::size_t>(DriveAction::Count);

// "Gas", "Brake", "SteerLeft", "SteerRight", "Handbrake".
std::string_view actionName(DriveAction action);
bool actionFromName(std::string_view name, DriveAction& out);
// How a key reads on screen: "Up arrow", "W", "Space", "1", "Left Ctrl".
std::string keyLabel(Key key);

class KeyBindings {
 public:
  static EnginePart enginePart();
  static constexpr int kSlots = 2;
  static constexpr const char* kStorePrefix = "KeyBinding.";

  // Arrows and W A S D, Space for the handbrake.
  static KeyBindings defaults();
  // The bindings the driving input uses now.
  static KeyBindings& current();
  // Counts every change of current(), so screens showing the keys know to refresh.
  static unsigned revision();
  static void changed();

  Key key(DriveAction action, int slot) const;
  bool held(const InputFrame& frame, DriveAction action) const;
  // Binds `key` to the slot and frees it wherever else it was; false (nothing changes) for a
  // key that cannot be bound or a slot that does not exist. Key::Unknown frees the slot.
  bool bind(DriveAction action, int slot, Key key);
  static bool bindable(Key key);

  static std::string storeKey(DriveAction action, int slot);
  // Reads every slot from the store: a missing, unknown or unbindable name keeps the default,
  // and a key named twice drives only the first action that names it.
  void load(const SettingsStore& store);
  void save(SettingsStore& store) const;

  friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

 private:
  std::array<std::array<Key, kSlots>, kDriveActionCount> m_keys{};
};

}  // namespace bd
