// SPDX-License-Identifier: Apache-2.0
// A store file held by another copy of the game is not damaged: it is left alone, and the store
// waits for it rather than stalling frames.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace bd::test {
namespace {

class LockedFile : public StoreTest {
 protected:
  void TearDown() override {
    sqlite3_close(m_other);
    StoreTest::TearDown();
  }
  // A second connection, as another process would hold one.
  void connect(const char* setup) {
    ASSERT_EQ(sqlite3_open(file().c_str(), &m_other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(m_other, setup, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_other);
  }
  void other(const char* sql) {
    ASSERT_EQ(sqlite3_exec(m_other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(m_other);
  }
  sqlite3* m_other = nullptr;
};

TEST_F(LockedFile, AtOpenIsLeftAloneAndTheStoreRunsInMemory) {
  connect(
      "PRAGMA journal_mode=DELETE;"
      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ivalue INTEGER,"
      " fvalue REAL, svalue TEXT) WITHOUT ROWID;"
      "INSERT INTO prefs VALUES('Cash', 1, 321, NULL, NULL);"
      "BEGIN EXCLUSIVE; UPDATE prefs SET ivalue = 322;");
  EXPECT_FALSE(store().open(file()));
  EXPECT_FALSE(store().isOpen());
  EXPECT_TRUE(log::contains("cannot be opened"));
  EXPECT_TRUE(namesStartingWith(dir(), "settings.db.corrupt-").empty());  // not set aside
  store().setInt("Level", 2);  // memory only for now

  other("ROLLBACK");
  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().getInt("Cash"), 321);
  EXPECT_EQ(store().getInt("Level"), 2);
}

TEST_F(LockedFile, AtCommitKeepsTheChangesForALaterFrame) {
  ASSERT_TRUE(store().open(file()));
  store().setInt("Cash", 1);
  store().commitFrame();
  connect("BEGIN IMMEDIATE");  // holds the write lock

  store().setInt("Cash", 2);
  store().commitFrame();
  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 1u);
  EXPECT_EQ(store().getInt("Cash"), 2);
  std::size_t failures = 0;
  for (const std::string& line : log::lines()) failures += line.find("commit failed") != std::string::npos;
  EXPECT_EQ(failures, 1u) << "one line for a run of failed frames, not one per frame";
  EXPECT_FALSE(log::contains("corrupt"));

  other("ROLLBACK");
  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 0u);
  EXPECT_TRUE(log::contains("commits again"));
  EXPECT_EQ(readDisk(file()).at("Cash").ivalue, 2);
}

}  // namespace
}  // namespace bd::test
