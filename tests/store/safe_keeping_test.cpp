// SPDX-License-Identifier: Apache-2.0
// The player's progress survives what happens to its file: a folder that cannot be written still
// gives back the progress (and says that nothing new is saved), and a damaged file gives way to
// the last good copy that a well-ended run left behind.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace bd::test {
namespace {

using Condition = SettingsStore::Condition;

class SafeKeeping : public StoreTest {
 protected:
  // A run of the game that ends well: progress written, the store closed.
  void playAndQuit(int cash, int level) {
    ASSERT_TRUE(store().open(file()));
    store().setInt("Cash", cash);
    store().setInt("Level", level);
    store().setString("CurrentVehicle", "Bus " + std::to_string(level));
    store().commitFrame();
    store().close();
  }
  // The next run starts with nothing in memory.
  void forgetMemory() {
    for (const char* suffix : {"", "-wal", "-shm", ".backup"})
      if (std::filesystem::exists(file().string() + suffix))
        std::filesystem::rename(file().string() + suffix, dir() / (std::string("keep") + suffix));
    store().resetForTests();
    for (const char* suffix : {"", "-wal", "-shm", ".backup"})
      if (std::filesystem::exists(dir() / (std::string("keep") + suffix)))
        std::filesystem::rename(dir() / (std::string("keep") + suffix), file().string() + suffix);
  }
  void damage(const std::filesystem::path& path) {
    std::string bytes = readBytes(path);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
    writeBytes(path, bytes);
  }
  void lock(const std::filesystem::path& path) {
    if (!setReadOnly(path, true)) GTEST_SKIP() << "this system cannot make " << path << " read-only";
  }
};

TEST_F(SafeKeeping, AReadOnlyFolderStillGivesBackTheProgress) {
  playAndQuit(750, 4);
  forgetMemory();
  const std::string before = readBytes(file());
  lock(dir());
  if (IsSkipped()) return;

  EXPECT_TRUE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::ReadOnly);
  EXPECT_EQ(store().getInt("Cash"), 750);
  EXPECT_EQ(store().getString("CurrentVehicle"), "Bus 4");
  EXPECT_TRUE(log::contains("is read-only"));

  // The run goes on in memory; nothing is written and nothing is set aside.
  store().setInt("Cash", 900);
  store().commitFrame();
  store().commitFrame();
  EXPECT_EQ(store().getInt("Cash"), 900);
  EXPECT_FALSE(log::contains("commit failed"));
  store().close();
  EXPECT_TRUE(readBytes(file()) == before);
  EXPECT_TRUE(namesStartingWith(dir(), "settings.db.corrupt-").empty());
  EXPECT_EQ(namesStartingWith(dir(), "settings.db").size(), 2u);  // the file and its last good copy
}

TEST_F(SafeKeeping, AReadOnlyFileInAWritableFolderIsReadAndLeftAlone) {
  playAndQuit(120, 2);
  forgetMemory();
  lock(file());
  if (IsSkipped()) return;
  EXPECT_TRUE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::ReadOnly);
  EXPECT_EQ(store().getInt("Level"), 2);
  EXPECT_TRUE(namesStartingWith(dir(), "settings.db.corrupt-").empty());
}

TEST_F(SafeKeeping, AReadOnlyFolderWithoutAFileRunsInMemory) {
  lock(dir());
  if (IsSkipped()) return;
  EXPECT_FALSE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::Unsaved);
  store().setInt("Cash", 5);
  store().commitFrame();
  EXPECT_EQ(store().getInt("Cash"), 5);
  EXPECT_TRUE(log::contains("cannot be created"));
}

TEST_F(SafeKeeping, ADamagedFileGivesWayToTheLastGoodCopy) {
  playAndQuit(300, 3);
  forgetMemory();
  damage(file());
  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::Restored);
  EXPECT_EQ(store().getInt("Cash"), 300);
  EXPECT_EQ(store().getString("CurrentVehicle"), "Bus 3");
  EXPECT_TRUE(log::contains("restored the last good copy"));
  EXPECT_EQ(namesStartingWith(dir(), "settings.db.corrupt-").size(), 1u);  // the damaged one, kept

  // The restored store is a working one: the next run reads what this one wrote.
  store().setInt("Cash", 310);
  reopen();
  EXPECT_EQ(store().condition(), Condition::Normal);
  EXPECT_EQ(store().getInt("Cash"), 310);
}

TEST_F(SafeKeeping, ADamagedFileWithoutAGoodCopyStartsAfreshAndSaysSo) {
  playAndQuit(300, 3);
  forgetMemory();
  std::filesystem::remove(SettingsStore::backupPath(file()));
  damage(file());
  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::Reset);
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_TRUE(log::contains("started a fresh store"));
}

TEST_F(SafeKeeping, ADamagedCopyIsNotPutBack) {
  playAndQuit(300, 3);
  forgetMemory();
  damage(file());
  damage(SettingsStore::backupPath(file()));
  ASSERT_TRUE(store().open(file()));
  EXPECT_EQ(store().condition(), Condition::Reset);
  EXPECT_FALSE(store().hasKey("Cash"));
  EXPECT_TRUE(log::contains("the last good copy is damaged too"));
}

TEST_F(SafeKeeping, TheCopyFollowsTheLastRunThatEndedWell) {
  playAndQuit(100, 1);
  forgetMemory();
  ASSERT_TRUE(store().open(file()));
  store().setInt("Cash", 200);
  store().commitFrame();
  // While this run goes on, the copy holds the last run's end.
  EXPECT_EQ(readDisk(SettingsStore::backupPath(file())).at("Cash").ivalue, 100);
  store().close();
  EXPECT_EQ(readDisk(SettingsStore::backupPath(file())).at("Cash").ivalue, 200);
  EXPECT_TRUE(namesStartingWith(dir(), "settings.db.backup.").empty());  // no half-written copy left
}

TEST_F(SafeKeeping, ARunThatFoundItsFileDamagedLeavesTheOldCopy) {
  playAndQuit(100, 1);
  forgetMemory();
  ASSERT_TRUE(store().open(file()));
  for (int i = 0; i < 3000; ++i) store().setString("key " + std::to_string(i), std::string(1000, 'v'));
  reopen();
  std::string bytes = readBytes(file());
  for (std::size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xff);
  writeBytes(file(), bytes);
  for (int i = 0; i < 3000; i += 7) store().setString("key " + std::to_string(i), "changed");
  store().setInt("Cash", 150);
  store().commitFrame();
  ASSERT_TRUE(log::contains("became corrupt"));
  store().close();
  EXPECT_EQ(readDisk(SettingsStore::backupPath(file())).at("Cash").ivalue, 100);
}

}  // namespace
}  // namespace bd::test
