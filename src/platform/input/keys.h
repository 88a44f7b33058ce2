#pragma once
// The keys and gamepad buttons the game reads. Free of SDL, so both the input backend and the
// headless game side name keys the same way.
#include <cstddef>
#include <cstdint>

namespace bd {

enum class Key : std::uint8_t {
  Unknown,
  Left, Right, Up, Down,
  W, A, S, D,
  Space, C, X, Z, P, R,
  Escape, F11, Return, Backspace, Tab, LeftShift, RightShift,
  Count
};
constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

enum class PadButton : std::uint8_t { A, B, X, Y, Start, Back, Count };

}  // namespace bd
