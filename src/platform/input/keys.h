#pragma once
// SPDX-License-Identifier: Apache-2.0
// The keys and gamepad buttons the game reads, with their names (scene files and the driver name
// keys this way). Free of SDL, so both the input backend and the headless game side name keys the
// same way.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bd {

enum class Key : std::uint8_t {
  Unknown,
  Left, Right, Up, Down,
  W, A, S, D,
  Space, C, X, Z, P, R,
  Escape, F11, Return, Backspace, Tab, LeftShift, RightShift,
  // The rest of the keyboard a player may bind the driving keys to, and F12 (screenshots).
  B, E, F, G, H, I, J, K, L, M, N, O, Q, T, U, V, Y,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F12, LeftControl, RightControl, LeftAlt, RightAlt,
  Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Minus, Equals, Backslash,
  Insert, Delete, Home, End, PageUp, PageDown,
  Count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// In the order of Key.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Unknown", "LeftArrow", "RightArrow", "UpArrow", "DownArrow", "W", "A", "S", "D", "Space", "C",
    "X", "Z", "P", "R", "Escape", "F11", "Return", "Backspace", "Tab", "LeftShift", "RightShift",
    "B", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "Q", "T", "U", "V", "Y",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",
    "F12", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Comma", "Period", "Slash", "Semicolon", "Quote", "LeftBracket", "RightBracket", "Minus", "Equals", "Backslash",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown"};
static_assert(!kKeyNames.back().empty(), "every key has a name");

enum class PadButton : std::uint8_t { A, B, X, Y, Start, Back, DPadUp, DPadDown, DPadLeft, DPadRight, Count };
constexpr std::size_t kPadButtonCount = static_cast<std::size_t>(PadButton::Count);

// In the order of PadButton.
constexpr std::array<std::string_view, kPadButtonCount> kPadButtonNames = {
    "A", "B", "X", "Y", "Start", "Back", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"};

// The key or pad button of a name; false for a name that is none.
constexpr bool keyFromName(std::string_view name, Key& out) {
  for (std::size_t i = 1; i < kKeyCount; ++i)
    if (kKeyNames[i] == name) {
      out = static_cast<Key>(i);
      return true;
    }
  return false;
}
constexpr bool padButtonFromName(std::string_view name, PadButton& out) {
  for (std::size_t i = 0; i < kPadButtonCount; ++i)
    if (kPadButtonNames[i] == name) {
      out = static_cast<PadButton>(i);
      return true;
    }
  return false;
}

}  // namespace bd
