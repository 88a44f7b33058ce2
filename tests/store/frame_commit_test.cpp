// SPDX-License-Identifier: Apache-2.0
// The writes of a frame reach the file together at the frame's end, and only then.
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace bd::test {
namespace {

class FrameCommit : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(store().open(file()));
  }
  std::map<std::string, DiskRow> disk() const { return readDisk(file()); }
};

TEST_F(FrameCommit, ValuesReachTheFileOnlyAtTheFramesEnd) {
  store().setInt("Cash", 1200);
  store().setFloat("Sound", 0.8f);
  store().setString("CurrentDifficulty", "Hard");
  EXPECT_EQ(store().pendingCount(), 3u);
  EXPECT_TRUE(disk().empty());
  EXPECT_EQ(store().getInt("Cash"), 1200);  // reads already see the write

  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 0u);
  const auto rows = disk();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.at("Cash").ivalue, 1200);
  EXPECT_EQ(rows.at("Sound").fvalue, static_cast<double>(0.8f));
  EXPECT_EQ(rows.at("CurrentDifficulty").svalue, "Hard");

  store().setInt("Cash", 900);
  EXPECT_EQ(disk().at("Cash").ivalue, 1200);  // the next frame's write is not there yet
  store().commitFrame();
  EXPECT_EQ(disk().at("Cash").ivalue, 900);

  reopen();
  EXPECT_EQ(store().getInt("Cash"), 900);
  EXPECT_EQ(store().getFloat("Sound"), 0.8f);
  EXPECT_EQ(store().getString("CurrentDifficulty"), "Hard");
}

TEST_F(FrameCommit, PendingCountsKeysNotWrites) {
  store().setInt("Cash", 1);
  store().setInt("Cash", 2);
  store().setInt("Cash", 3);
  store().setString("Level", "x");
  EXPECT_EQ(store().pendingCount(), 2u);
  store().commitFrame();
  store().commitFrame();  // an empty frame commits nothing and keeps nothing
  EXPECT_EQ(store().pendingCount(), 0u);
  // Writing the value the key already holds is still a change.
  store().setInt("Cash", 3);
  EXPECT_EQ(store().pendingCount(), 1u);
  store().deleteAll();
  EXPECT_EQ(store().pendingCount(), 1u);  // one clear-out, whatever it removes
}

// Orders of set and delete within one frame, checked in the file after the commit.
struct Sequence {
  const char* name;
  void (*run)(SettingsStore&);
  bool present;  // is "k" in the file afterwards?
  int value;     // and with which int
};

class FrameOrder : public FrameCommit, public ::testing::WithParamInterface<Sequence> {};

TEST_P(FrameOrder, TheLastOperationOfTheFrameWins) {
  store().setInt("k", 1);
  store().setInt("other", 7);
  store().commitFrame();

  GetParam().run(store());
  store().commitFrame();
  const auto rows = disk();
  ASSERT_EQ(rows.count("k"), GetParam().present ? 1u : 0u);
  if (GetParam().present) {
    EXPECT_EQ(rows.at("k").ivalue, GetParam().value);
  }
  reopen();
  EXPECT_EQ(store().hasKey("k"), GetParam().present);
  EXPECT_EQ(store().getInt("k", -1), GetParam().present ? GetParam().value : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FrameOrder,
    ::testing::Values(
        Sequence{"SetThenDelete", [](SettingsStore& s) { s.setInt("k", 2); s.deleteKey("k"); }, false, 0},
        Sequence{"DeleteThenSet", [](SettingsStore& s) { s.deleteKey("k"); s.setInt("k", 3); }, true, 3},
        Sequence{"SameValueAgain", [](SettingsStore& s) { s.setInt("k", 1); }, true, 1},
        Sequence{"DeleteAllThenSet", [](SettingsStore& s) { s.deleteAll(); s.setInt("k", 4); }, true, 4},
        Sequence{"SetThenDeleteAll", [](SettingsStore& s) { s.setInt("k", 5); s.deleteAll(); }, false, 0},
        Sequence{"DeleteAllSetDelete",
                 [](SettingsStore& s) { s.deleteAll(); s.setInt("k", 6); s.deleteKey("k"); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameCommit, DeleteAllLeavesOnlyTheLaterWritesOfItsFrame) {
  store().setInt("a", 1);
  store().setInt("b", 2);
  store().commitFrame();
  store().deleteAll();
  store().setInt("c", 3);
  store().commitFrame();
  const auto rows = disk();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.at("c").ivalue, 3);
}

TEST_F(FrameCommit, FlushAndCloseCommitToo) {
  store().setInt("saved", 1);
  store().flush();
  EXPECT_EQ(disk().at("saved").ivalue, 1);
  store().setInt("atQuit", 2);
  store().close();
  EXPECT_EQ(store().pendingCount(), 0u);
  EXPECT_EQ(disk().at("atQuit").ivalue, 2);
}

TEST_F(FrameCommit, ManyFramesOfOneKeyKeepTheLast) {
  for (int frame = 1; frame <= 200; ++frame) {
    store().setInt("Cash", frame * 10);
    store().commitFrame();
  }
  EXPECT_EQ(disk().at("Cash").ivalue, 2000);
  reopen();
  EXPECT_EQ(store().getInt("Cash"), 2000);
}

}  // namespace
}  // namespace bd::test
