// SPDX-License-Identifier: Apache-2.0
// A damaged store file never stops the game: it is set aside under a ".corrupt-" name, the log
// says so, and a fresh store starts.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <random>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace bd::test {
namespace {

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

// A real store file of several pages, written and closed by the store itself.
void writeRealStore(const std::filesystem::path& path, int keys) {
  SettingsStore& store = SettingsStore::instance();
  ASSERT_TRUE(store.open(path));
  for (int i = 0; i < keys; ++i) {
    store.setString("key " + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
  }
  store.close();
  // Forget the memory but keep the file (the fixture's reset deletes the file it knows).
  std::filesystem::rename(path, path.string() + ".keep");
  store.resetForTests();
  std::filesystem::rename(path.string() + ".keep", path);
}

void sqliteExec(const std::filesystem::path& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

struct BadFile {
  const char* name;
  void (*make)(const std::filesystem::path& path);
  bool isFolder = false;
};

const BadFile kBadFiles[] = {
    {"RandomBytes", [](const auto& p) { writeBytes(p, randomBytes(8192, 7)); }},
    {"RandomBytesAfterAValidHeader",
     [](const auto& p) { writeBytes(p, std::string("SQLite format 3\0", 16) + randomBytes(8176, 11)); }},
    {"TruncatedDatabase",
     [](const auto& p) {
       writeRealStore(p, 400);
       const std::string whole = readBytes(p);
       ASSERT_GT(whole.size(), 8 * 4096u);
       writeBytes(p, whole.substr(0, whole.size() / 3));
     }},
    {"TruncatedInsideTheHeader",
     [](const auto& p) {
       writeRealStore(p, 10);
       writeBytes(p, readBytes(p).substr(0, 60));
     }},
    {"PagesOverwritten",
     [](const auto& p) {
       writeRealStore(p, 400);
       std::string bytes = readBytes(p);
       for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xff);
       writeBytes(p, bytes);
     }},
    {"ZeroBytes", [](const auto& p) { writeBytes(p, ""); }},
    {"TextFile", [](const auto& p) { writeBytes(p, "Cash=1000\nLevel=3\nthis is not a database\n"); }},
    {"ForeignTableLayout",
     [](const auto& p) { sqliteExec(p, "CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2);"); }},
    {"FolderInItsPlace",
     [](const auto& p) {
       std::filesystem::create_directories(p);
       writeBytes(p / "inside.txt", "kept");
     },
     true},
};

class CorruptFile : public StoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(CorruptFile, IsSetAsideAndAFreshStoreStarts) {
  GetParam().make(file());
  if (HasFatalFailure()) return;
  const std::string original = GetParam().isFolder ? "" : readBytes(file());

  ASSERT_TRUE(store().open(file()));
  EXPECT_TRUE(store().isOpen());
  EXPECT_TRUE(log::contains("moved it aside")) << "no log line about the damaged file";
  EXPECT_TRUE(log::contains("settings.db.corrupt-"));

  // The old file is kept, untouched, under the .corrupt- name.
  const auto aside = namesStartingWith(dir(), "settings.db.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  const auto asidePath = dir() / aside.front();
  if (GetParam().isFolder) {
    EXPECT_EQ(readBytes(asidePath / "inside.txt"), "kept");
  } else {
    const std::string kept = readBytes(asidePath);
    EXPECT_TRUE(kept == original) << "set-aside copy differs: " << kept.size() << " bytes, was "
                                  << original.size();
  }
  // The name carries the time it was set aside: ".corrupt-YYYYmmdd-HHMMSS".
  EXPECT_EQ(aside.front().size(), std::string("settings.db.corrupt-").size() + 15);

  // The fresh store is empty and works, in this run and the next.
  EXPECT_FALSE(store().hasKey("key 0"));
  store().setInt("Cash", 1000);
  store().setString("CurrentVehicle", "Bus 2");
  store().commitFrame();
  reopen();
  EXPECT_EQ(store().getInt("Cash"), 1000);
  EXPECT_EQ(store().getString("CurrentVehicle"), "Bus 2");
  EXPECT_EQ(namesStartingWith(dir(), "settings.db.corrupt-").size(), 1u);  // reopening is quiet
}

INSTANTIATE_TEST_SUITE_P(BadFiles, CorruptFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, UnreadableFileIsSetAside) {
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
  writeRealStore(file(), 5);
  std::filesystem::permissions(file(), std::filesystem::perms::none);
  ASSERT_TRUE(store().open(file()));
  EXPECT_TRUE(log::contains("moved it aside"));
  EXPECT_EQ(namesStartingWith(dir(), "settings.db.corrupt-").size(), 1u);
  store().setInt("x", 1);
  store().flush();
  EXPECT_EQ(readDisk(file()).size(), 1u);
}

TEST_F(StoreTest, TheWalFileMovesAsideWithItsDatabase) {
  writeBytes(file(), randomBytes(4096, 3));
  const std::string wal = "stale log " + randomBytes(5000, 4);
  writeBytes(file("settings.db-wal"), wal);
  ASSERT_TRUE(store().open(file()));
  const auto aside = namesStartingWith(dir(), "settings.db.corrupt-");
  ASSERT_GE(aside.size(), 2u);  // the file and its -wal (and the -shm SQLite made while looking)
  EXPECT_TRUE(readBytes(dir() / (aside[0] + "-wal")) == wal) << "the -wal was not kept as it was";
  store().setInt("x", 1);
  store().flush();
  reopen();
  EXPECT_EQ(store().getInt("x"), 1);
  EXPECT_EQ(readDisk(file()).size(), 1u);  // the stale log was not replayed into the fresh store
}

TEST_F(StoreTest, TwoDamagedFilesInOneSecondKeepBothCopies) {
  for (int round = 0; round < 2; ++round) {
    store().close();
    writeBytes(file(), "broken " + std::to_string(round));
    ASSERT_TRUE(store().open(file()));
  }
  const auto aside = namesStartingWith(dir(), "settings.db.corrupt-");
  ASSERT_EQ(aside.size(), 2u);  // within one second the second copy gets a number
  std::set<std::string> contents{readBytes(dir() / aside[0]), readBytes(dir() / aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{"broken 0", "broken 1"}));
}

// The file goes bad while the game runs: the commit that finds it sets it aside and writes the
// whole memory contents into a fresh file, so nothing the player has is lost.
TEST_F(StoreTest, CorruptionFoundAtCommitRewritesEverythingIntoAFreshFile) {
  ASSERT_TRUE(store().open(file()));
  // Large enough (about 3 MB) that SQLite's page cache cannot hold it all and must read pages back.
  for (int i = 0; i < 3000; ++i) store().setString("key " + std::to_string(i), std::string(1000, 'v'));
  store().setInt("Cash", 5);
  reopen();
  ASSERT_EQ(store().getInt("Cash"), 5);

  std::string bytes = readBytes(file());
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xff);
  writeBytes(file(), bytes);

  for (int i = 0; i < 3000; i += 7) store().setString("key " + std::to_string(i), "changed");
  store().setInt("Cash", 6);
  store().commitFrame();
  EXPECT_EQ(store().pendingCount(), 0u);
  EXPECT_TRUE(store().isOpen());
  EXPECT_TRUE(log::contains("became corrupt"));
  EXPECT_EQ(namesStartingWith(dir(), "settings.db.corrupt-").size(), 1u);

  reopen();
  EXPECT_EQ(store().getInt("Cash"), 6);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(store().getString("key " + std::to_string(i)), i % 7 == 0 ? "changed" : std::string(1000, 'v'))
        << i;
  }
}

}  // namespace
}  // namespace bd::test
