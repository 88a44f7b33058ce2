#pragma once
// SPDX-License-Identifier: Apache-2.0
// The SQLite side of the settings store: one file, one table, statements prepared once. Knows
// nothing of frames or of the in-memory copy's rules; it opens and checks a file, reads every row,
// writes a batch in one transaction and sets a damaged file aside. Internal to platform/store.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace bd::store_detail {

// What a stored row holds, as the file keeps it (type codes are part of the file format).
enum class RowType : int { Int = 1, Float = 2, String = 3 };

struct Row {
  RowType type = RowType::Int;
  int i = 0;
  float f = 0.0f;
  std::string_view s;  // valid only during the row callback
};

enum class FileStatus {
  Ok,
  Unusable,  // corrupt, not a database, foreign schema, unreadable: set it aside
  Busy,      // held by another process: leave it alone
  Failed,    // anything else (out of memory, disk full): retry later
};

struct FileResult {
  FileStatus status = FileStatus::Ok;
  std::string reason;     // for the log when status is not Ok
  int code = 0;           // the SQLite result code behind it, 0 when none
  bool diskFull = false;  // no room left on the disk (status Failed): no damage, try again later
  bool ok() const { return status == FileStatus::Ok; }
};

class StoreFile {
 public:
  StoreFile() = default;
  ~StoreFile();
  StoreFile(const StoreFile&) = delete;
  StoreFile& operator=(const StoreFile&) = delete;

  // Opens or creates `file`, sets WAL + synchronous=FULL, checks it, creates the table and
  // prepares the statements, then hands every row to `onRow`. On failure the file is closed.
  FileResult open(const std::filesystem::path& file,
                  const std::function<void(std::string_view key, const Row&)>& onRow);
  // Opens an existing file that cannot be written (its folder is read-only): checks it and hands
  // every row to `onRow`; nothing is created or changed, and write() fails.
  FileResult openReadOnly(const std::filesystem::path& file,
                          const std::function<void(std::string_view key, const Row&)>& onRow);
  void close();
  bool isOpen() const { return m_db != nullptr; }
  bool isReadOnly() const { return m_readOnly; }
  // Writes a compact copy of the whole file to `target` (which must not exist).
  FileResult copyTo(const std::filesystem::path& target);
  // Something worth a log line about the last successful open (e.g. WAL refused), or empty.
  const std::string& note() const { return m_note; }

  // One transaction: optionally empty the table, then upsert or delete keys. The writer calls
  // `next` until it returns false; each call fills in a key and either a row (upsert) or
  // nothing (delete). On failure the transaction is rolled back; only a file found corrupt or
  // not a database reports Unusable here, every other failure is worth retrying.
  struct Change {
    std::string_view key;
    bool erase = false;
    Row row;
  };
  FileResult write(bool clearFirst, const std::function<bool(Change&)>& next);

 private:
  FileResult fail(int rc, std::string_view what);
  FileResult prepareAll();
  FileResult loadRows(const std::function<void(std::string_view, const Row&)>& onRow);
  FileResult exec(sqlite3_stmt* stmt, std::string_view what);
  int queryText(const char* sql, std::string& out);
  void keepWalOnClose(bool keep);

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_begin = nullptr;
  sqlite3_stmt* m_commit = nullptr;
  sqlite3_stmt* m_rollback = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
  sqlite3_stmt* m_erase = nullptr;
  sqlite3_stmt* m_eraseAll = nullptr;
  std::string m_note;
  bool m_readOnly = false;
};

// Moves `file` and its -wal/-shm/-journal companions aside as "<file>.corrupt-<YYYYmmdd-HHMMSS>"
// (a number is added if that name is taken). On success `aside` is the main file's new name (empty
// if nothing was there); on failure `error` says why and whatever could not be moved stays put.
bool setAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error);

// Whether the store can write `file`: why its folder refuses new files (the store's companions),
// and why the file itself refuses writes; empty reasons when it can. Tries for real: permissions
// alone do not tell a read-only mount or an immutable folder, and do not bind the superuser.
struct Writability {
  std::string folder;
  std::string file;
  bool ok() const { return folder.empty() && file.empty(); }
};
Writability writability(const std::filesystem::path& file);

// A quick look before SQLite touches the file: a directory, a special file or a zero-length file
// where the store's file should be is unusable. Returns an empty reason when it looks fine or
// does not exist yet.
std::string precheck(const std::filesystem::path& file);

}  // namespace bd::store_detail
