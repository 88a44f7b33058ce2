#pragma once
// SPDX-License-Identifier: Apache-2.0
// A set of layers (0..31) as a bit mask; scene files give it as a number or a list of layers.
#include <cstdint>

namespace bd {

struct LayerMask {
  std::uint32_t bits = 0xFFFFFFFFu;
  constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  static constexpr LayerMask of(int layer) { return LayerMask{1u << (layer & 31)}; }
  static constexpr LayerMask everything() { return LayerMask{0xFFFFFFFFu}; }
  friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.bits == b.bits; }
};

}  // namespace bd
