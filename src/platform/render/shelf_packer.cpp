// SPDX-License-Identifier: Apache-2.0
#include "platform/render/shelf_packer.h"

namespace bd {

std::optional<PageSpot> ShelfPacker::place(int width, int height) {
  if (width <= 0 || height <= 0 || width > m_size || height > m_size) return std::nullopt;
  // A shelf much taller than the rectangle would waste its height: only shelves up to a third
  // taller take it, so texts of one size share shelves.
  for (Shelf& s : m_shelves) {
    if (height <= s.height && height * 4 >= s.height * 3 && s.used + width <= m_size) {
      const PageSpot spot{s.used, s.y};
      s.used += width;
      return spot;
    }
  }
  const int top = m_shelves.empty() ? 0 : m_shelves.back().y + m_shelves.back().height;
  if (top + height > m_size) return std::nullopt;
  m_shelves.push_back({top, height, width});
  return PageSpot{0, top};
}

}  // namespace bd
