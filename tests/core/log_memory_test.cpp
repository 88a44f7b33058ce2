// SPDX-License-Identifier: Apache-2.0
// The lines a run keeps in memory: the latest ones, however long the run; the driver's marks
// keep counting every line written.
#include "core_fixture.h"

namespace bd {
namespace {

using LogMemoryTest = test::CoreTest;

TEST_F(LogMemoryTest, ALongRunKeepsTheLatestLinesAndItsMarksGoOnCounting) {
  const std::size_t n = log::kMemoryLines;
  for (std::size_t i = 0; i < 3 * n; ++i) log::info("line " + std::to_string(i));
  EXPECT_EQ(log::lineCount(), 3 * n) << "every line counts for the marks";
  const std::vector<std::string> kept = log::lines();
  ASSERT_EQ(kept.size(), n);
  EXPECT_EQ(kept.front(), "line " + std::to_string(2 * n));
  EXPECT_EQ(kept.back(), "line " + std::to_string(3 * n - 1));

  // A mark taken before a few lines reads exactly those; a mark of lines long gone reads what is left.
  const std::size_t mark = log::lineCount();
  for (const char* l : {"a", "b", "c"}) log::info(l);
  EXPECT_EQ(log::linesSince(mark), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(log::linesSince(0).size(), n);
  EXPECT_EQ(log::linesSince(0).back(), "c");
  EXPECT_TRUE(log::linesSince(log::lineCount()).empty());
  EXPECT_FALSE(log::contains("line 0")) << "the oldest lines are gone";
  EXPECT_FALSE(log::contains("line " + std::to_string(2 * n - 1)));
  EXPECT_TRUE(log::contains("line " + std::to_string(3 * n - 1)));

  log::clearMemory();
  EXPECT_EQ(log::lineCount(), 0u);
  EXPECT_TRUE(log::lines().empty());
}

}  // namespace
}  // namespace bd
