// SPDX-License-Identifier: Apache-2.0
#include "store_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace bd::test {

// Gives each store test a folder of its own and works on the store's files without going through
// the store. SetUp and TearDown both reset the one process-wide store, so no settings pass from
// test to test. The helpers read rows through a second SQLite connection, copy raw bytes in and
// out, list names and lock paths against writing. TearDown relies on that same locking helper to
// undo any lock before it deletes the folder. When a key occurs twice, readDisk keeps the first
// row, and a NULL column leaves its optional empty, distinct from a stored 0.
std::map<std::string, DiskRow> readDisk(const std::filesystem::path& file) {
  std::map<std::string, DiskRow> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", -1, &stmt,
                         nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                      static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
      DiskRow row;
      row.type = sqlite3_column_int(stmt, 1);
      if (sqlite3_column_type(stmt, 2) != SQLITE_NULL) row.ivalue = sqlite3_column_int64(stmt, 2);
      if (sqlite3_column_type(stmt, 3) != SQLITE_NULL) row.fvalue = sqlite3_column_double(stmt, 3);
      if (sqlite3_column_type(stmt, 4) != SQLITE_NULL) {
        const void* blob = sqlite3_column_blob(stmt, 4);
        row.svalue = std::string(static_cast<const char*>(blob),
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt, 4)));
      }
      rows.emplace(std::move(key), std::move(row));
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> namesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that doesn't scan the whole name.
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool setReadOnly(const std::filesystem::path& path, bool readOnly) {
  if (::geteuid() != 0) {
    using std::filesystem::perms;
    const bool folder = std::filesystem::is_directory(path);
    // A folder also needs its execute bit, locked or not, or the files inside could not be
    // reached.
    const perms writable = folder ? perms::owner_all : perms::owner_read | perms::owner_write;
    const perms locked = folder ? perms::owner_read | perms::owner_exec : perms::owner_read;
    std::error_code ec;
    std::filesystem::permissions(path, readOnly ? locked : writable, ec);
    return !ec;
  }
  // Permissions do not bind the superuser; the immutable attribute does.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // Changes one bit of the flags just read, so the file's other attributes survive the write
    // back.
    flags = readOnly ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

void StoreTest::SetUp() {
  log::setEcho(false);
  log::clearMemory();
  store().resetForTests();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Parameterised tests have slashes in their names, which would turn into nested folders:
  // "Suite/0-Case/1" becomes "Suite_0-Case_1".
  std::replace(name.begin(), name.end(), '/', '_');
  // The process id keeps test programs running side by side out of each other's folders.
  m_dir = std::filesystem::temp_directory_path() /
          ("bd-store-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(m_dir);
  std::filesystem::create_directories(m_dir);
}

void StoreTest::TearDown() {
  store().resetForTests();
  std::error_code ec;
  // Entries are unlocked first, then the folder itself, because a locked folder refuses the
  // removal of what it holds.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir, ec)) setReadOnly(entry.path(), false);
  setReadOnly(m_dir, false);
  std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_dir, ec);
}

void StoreTest::reopen() {
  // Held in a local because the path is needed again after the reset.
  const std::filesystem::path path = store().path();
  ASSERT_FALSE(path.empty());
  store().close();
  // Keep the files but forget the memory, so every value read afterwards came from the disk.
  const std::string suffixes[] = {"", "-wal", "-shm", ".backup"};
  // The side files move with the database, since the write-ahead log can hold commits not yet in
  // the main file. With settings.db, "settings.db-wal" waits as "reopen.keep-wal".
  for (const std::string& suffix : suffixes) {
    if (std::filesystem::exists(path.string() + suffix)) {
      std::filesystem::rename(path.string() + suffix, m_dir / ("reopen.keep" + suffix));
    }
  }
  store().resetForTests();
  // SQLite finds the log by the database's name, so every file must have its old name back before
  // the open.
  for (const std::string& suffix : suffixes) {
    if (std::filesystem::exists(m_dir / ("reopen.keep" + suffix))) {
      std::filesystem::rename(m_dir / ("reopen.keep" + suffix), path.string() + suffix);
    }
  }
  ASSERT_TRUE(store().open(path));
}

}  // namespace bd::test
