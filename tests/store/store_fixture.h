#pragma once
// SPDX-License-Identifier: Apache-2.0
// Shared set-up for the settings store tests: a private folder per test, the process-wide store
// reset before and after, a quiet log, and a way to look at the file with a connection of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/store/settings_store.h"

namespace bd::test {

// One row as another reader of the file sees it.
struct DiskRow {
  int type = 0;
  std::optional<std::int64_t> ivalue;
  std::optional<double> fvalue;
  std::optional<std::string> svalue;
};

// Every row of the prefs table, read through a separate read-only connection (what survives if
// the game stopped now). Empty if the file cannot be read.
std::map<std::string, DiskRow> readDisk(const std::filesystem::path& file);

std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// The names in `dir` that start with `prefix`, sorted.
std::vector<std::string> namesStartingWith(const std::filesystem::path& dir, const std::string& prefix);

// Makes a file or folder refuse writes (or accept them again), even for the superuser; false
// when this system cannot.
bool setReadOnly(const std::filesystem::path& path, bool readOnly);

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  SettingsStore& store() { return SettingsStore::instance(); }
  std::filesystem::path file(const std::string& name = "settings.db") const { return m_dir / name; }
  const std::filesystem::path& dir() const { return m_dir; }
  // Closes and opens the same file again with nothing left in memory, as a new run would.
  void reopen();

 private:
  std::filesystem::path m_dir;
};

}  // namespace bd::test
