#pragma once
// SPDX-License-Identifier: Apache-2.0
// Places rectangles in a square page row by row ("shelves"): each shelf is as tall as the first
// rectangle put on it, and a rectangle goes on the first shelf it fits. Nothing is freed one by
// one; when the page is full the owner starts it afresh with reset(). Pure maths, no GL.
#include <optional>
#include <vector>

namespace bd {

struct PageSpot {
  int x = 0, y = 0;  // texels from the page's corner
};

class ShelfPacker {
 public:
  explicit ShelfPacker(int size) : m_size(size) {}
  // A free spot for width x height texels, or none when it does not fit in what is left.
  std::optional<PageSpot> place(int width, int height);
  void reset() { m_shelves.clear(); }
  int size() const { return m_size; }

 private:
  struct Shelf {
    int y = 0, height = 0, used = 0;
  };
  int m_size;
  std::vector<Shelf> m_shelves;
};

}  // namespace bd
