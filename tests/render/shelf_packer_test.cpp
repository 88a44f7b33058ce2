// SPDX-License-Identifier: Apache-2.0
// The UI page's packing: spots never overlap and stay inside the page, texts of one height share
// a shelf, a page that is full says so, and a restarted page is empty again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/shelf_packer.h"

namespace bd {
namespace {

struct Placed {
  int x, y, w, h;
};

bool overlap(const Placed& a, const Placed& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct PackCase {
  const char* name;
  std::vector<std::pair<int, int>> sizes;  // width, height, placed in this order
  int expectPlaced;                         // how many fit in a 64-texel page
};

class ShelfPackerTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(ShelfPackerTest, SpotsStayInThePageAndNeverOverlap) {
  const PackCase& c = GetParam();
  ShelfPacker packer(64);
  std::vector<Placed> placed;
  for (auto [w, h] : c.sizes) {
    if (auto spot = packer.place(w, h)) placed.push_back({spot->x, spot->y, w, h});
  }
  EXPECT_EQ(static_cast<int>(placed.size()), c.expectPlaced) << c.name;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& a = placed[i];
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.w, 64) << c.name;
    EXPECT_LE(a.y + a.h, 64) << c.name;
    for (std::size_t j = i + 1; j < placed.size(); ++j) EXPECT_FALSE(overlap(a, placed[j])) << c.name << " " << i << "/" << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ShelfPackerTest,
    ::testing::Values(
        // Sixteen 16 x 16 squares fill the page exactly; the seventeenth has no room.
        PackCase{"squares", std::vector<std::pair<int, int>>(17, {16, 16}), 16},
        // Mixed heights: short texts do not waste tall shelves, yet everything that fits goes in.
        PackCase{"mixed", {{30, 10}, {30, 20}, {30, 9}, {30, 19}, {60, 8}, {10, 10}, {40, 12}}, 7},
        // Too wide, too tall, or empty: never placed.
        PackCase{"impossible", {{65, 4}, {4, 65}, {0, 5}, {5, 0}, {64, 64}}, 1},
        // One full row then a row that only fits once the first is full.
        PackCase{"rows", {{40, 30}, {40, 30}, {24, 30}, {64, 34}, {1, 1}}, 4}));

TEST(ShelfPacker, TextsOfOneHeightShareAShelfAndAResetEmptiesThePage) {
  ShelfPacker packer(128);
  const auto a = packer.place(50, 20), b = packer.place(50, 18);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->y, b->y) << "a slightly shorter text joins the shelf";
  const auto small = packer.place(10, 4);
  ASSERT_TRUE(small);
  EXPECT_NE(small->y, a->y) << "a much shorter one opens its own shelf";
  while (packer.place(100, 20)) {
  }
  EXPECT_FALSE(packer.place(100, 20));
  packer.reset();
  const auto again = packer.place(100, 20);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->x, 0);
  EXPECT_EQ(again->y, 0);
}

}  // namespace
}  // namespace bd
