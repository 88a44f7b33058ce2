// SPDX-License-Identifier: Apache-2.0
#include "platform/store/store_file.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace bd::store_detail {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " ivalue INTEGER,"
    " fvalue REAL,"
    " svalue TEXT"
    ") WITHOUT ROWID";

// Keys and values are always bound as parameters, never spliced into the SQL text.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, ivalue, fvalue, svalue) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, ivalue = excluded.ivalue,"
    " fvalue = excluded.fvalue, svalue = excluded.svalue";

// The companions SQLite keeps beside a database. A stale one left next to a fresh file would be
// replayed into it, so they always move together with the main file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
  std::filesystem::path p = file;
  p += std::string(suffix);
  return p;
}

bool present(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// Binds text of any length; SQLITE_STATIC because the caller's view outlives the step.
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A zero-length view may carry a null pointer, which SQLite would store as NULL, not "".
  const char* data = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int clampToInt(sqlite3_int64 v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// A file name as an SQLite URI (for its query parameters), every byte that could be read as
// part of the URI syntax escaped.
std::string fileUri(const std::filesystem::path& file, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    const bool plain = std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?" + std::string(query);
}

}  // namespace

StoreFile::~StoreFile() { close(); }

void StoreFile::close() {
  for (sqlite3_stmt** stmt : {&m_begin, &m_commit, &m_rollback, &m_upsert, &m_erase, &m_eraseAll}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (m_db != nullptr) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
  m_readOnly = false;
}

FileResult StoreFile::openReadOnly(const std::filesystem::path& file,
                                   const std::function<void(std::string_view, const Row&)>& onRow) {
  close();
  m_note.clear();
  // Reading a WAL database needs its -shm, which a read-only folder cannot get; without a -wal
  // there is nothing beyond the main file to read, so it can be read as it stands.
  const bool hasWal = present(withSuffix(file, "-wal"));
  const std::string uri = fileUri(file, hasWal ? "mode=ro" : "mode=ro&immutable=1");
  int rc = sqlite3_open_v2(uri.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                                                   SQLITE_OPEN_EXRESCODE,
                           nullptr);
  auto steps = [&]() -> FileResult {
    if (rc != SQLITE_OK) return fail(rc, "open read-only");
    std::string answer;
    rc = queryText("PRAGMA quick_check", answer);
    if (rc != SQLITE_OK) return fail(rc, "quick check");
    if (answer != "ok") return {FileStatus::Unusable, "quick check: " + answer, SQLITE_CORRUPT};
    rc = queryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", answer);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    if (answer == "0") return {};
    return loadRows(onRow);
  };
  FileResult result = steps();
  if (!result.ok()) {
    close();
    return result;
  }
  m_readOnly = true;
  return result;
}

FileResult StoreFile::copyTo(const std::filesystem::path& target) {
  if (m_db == nullptr) return {FileStatus::Failed, "not open", SQLITE_MISUSE};
  const std::string name = target.string();  // bound without a copy: outlives the step
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "VACUUM INTO ?1", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = bindText(stmt, 1, name);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) return fail(rc, "copy");
  return {};
}

FileResult StoreFile::fail(int rc, std::string_view what) {
  FileResult result;
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: result.status = FileStatus::Busy; break;
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
    case SQLITE_TOOBIG: result.status = FileStatus::Failed; break;
    default: result.status = FileStatus::Unusable; break;
  }
  // A disk with no room left fails reads too (the journal's shared-memory file cannot grow):
  // that is no damage to the file, and setting it aside would cost the player their progress.
  const int primary = rc & 0xff;
  const int osError = m_db != nullptr && (primary == SQLITE_IOERR || primary == SQLITE_FULL) ? sqlite3_system_errno(m_db) : 0;
  if (primary == SQLITE_FULL || osError == ENOSPC || osError == EDQUOT) {
    result.status = FileStatus::Failed;
    result.diskFull = true;
  }
  const char* message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
  result.reason = std::string(what) + ": " + message + " (code " + std::to_string(rc) + ")";
  result.code = rc;
  return result;
}

FileResult StoreFile::exec(sqlite3_stmt* stmt, std::string_view what) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return {};
  return fail(rc, what);
}

// Runs a statement that answers with one text value (a pragma, a look-up) and returns its
// SQLite result code; `out` is the first row's first column, or empty if there was no row.
int StoreFile::queryText(const char* sql, std::string& out) {
  out.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text != nullptr) out = reinterpret_cast<const char*>(text);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

void StoreFile::keepWalOnClose(bool keep) {
  int flag = keep ? 1 : 0;
  sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &flag);
}

FileResult StoreFile::open(const std::filesystem::path& file,
                           const std::function<void(std::string_view, const Row&)>& onRow) {
  close();
  m_note.clear();
  // Companions SQLite makes while looking at a file that turns out bad are not worth keeping.
  bool hadCompanion[std::size(kCompanions)];
  for (std::size_t i = 0; i < std::size(kCompanions); ++i) {
    hadCompanion[i] = present(withSuffix(file, kCompanions[i]));
  }
  int rc = sqlite3_open_v2(file.c_str(), &m_db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                               SQLITE_OPEN_EXRESCODE,
                           nullptr);
  auto steps = [&]() -> FileResult {
    if (rc != SQLITE_OK) return fail(rc, "open");
    // Until the file has passed its checks, closing must not delete a -wal that might hold the
    // last frames: it is set aside with the file. Nothing has been read yet at this point.
    keepWalOnClose(true);
    // Another copy of the game holding the file gets a second to let go before we give up.
    sqlite3_busy_timeout(m_db, 1000);

    // Checks that only read come first, so a file that is not ours is set aside unchanged.
    // quick_check is the first read of the header: a file that is not a database fails here.
    std::string answer;
    rc = queryText("PRAGMA quick_check", answer);
    if (rc != SQLITE_OK) return fail(rc, "quick check");
    if (answer != "ok") return {FileStatus::Unusable, "quick check: " + answer, SQLITE_CORRUPT};
    rc = queryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", answer);
    if (rc != SQLITE_OK) return fail(rc, "schema");
    if (answer != "0") {
      // A table of that name with other columns, or without a unique key, fails here.
      FileResult prepared = prepareAll();
      if (!prepared.ok()) return prepared;
    }

    rc = queryText("PRAGMA journal_mode=WAL", answer);
    if (rc != SQLITE_OK) return fail(rc, "journal mode");
    // Still durable with synchronous=FULL, only slower; some file systems refuse WAL.
    if (answer != "wal") m_note = "journal mode is '" + answer + "', not WAL";
    rc = sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "synchronous");
    rc = sqlite3_exec(m_db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "create table");
    if (m_upsert == nullptr) {
      FileResult prepared = prepareAll();
      if (!prepared.ok()) return prepared;
    }
    FileResult loaded = loadRows(onRow);
    if (!loaded.ok()) return loaded;
    keepWalOnClose(false);
    // From here on a locked file must not stall a frame: a commit that finds it busy gives up
    // at once (after a few milliseconds) and the changes go with the next frame.
    sqlite3_busy_timeout(m_db, 5);
    return {};
  };
  FileResult result = steps();
  if (!result.ok()) {
    close();
    for (std::size_t i = 0; i < std::size(kCompanions); ++i) {
      std::error_code ec;
      if (!hadCompanion[i]) std::filesystem::remove(withSuffix(file, kCompanions[i]), ec);
    }
  }
  return result;
}

FileResult StoreFile::prepareAll() {
  struct Statement {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Statement statements[] = {
      {&m_begin, "BEGIN IMMEDIATE"},
      {&m_commit, "COMMIT"},
      {&m_rollback, "ROLLBACK"},
      {&m_upsert, kUpsert},
      {&m_erase, "DELETE FROM prefs WHERE key = ?1"},
      {&m_eraseAll, "DELETE FROM prefs"},
  };
  for (const Statement& s : statements) {
    // Kept for the life of the connection: every frame's commit reuses them.
    int rc = sqlite3_prepare_v3(m_db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
    // A table of that name with other columns (a foreign file) fails here.
    if (rc != SQLITE_OK) return fail(rc, "prepare");
  }
  return {};
}

FileResult StoreFile::loadRows(const std::function<void(std::string_view, const Row&)>& onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(m_db, "SELECT key, type, ivalue, fvalue, svalue FROM prefs", -1,
                              &stmt, nullptr);
  if (rc != SQLITE_OK) return fail(rc, "load");
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (keyText == nullptr) continue;
    std::string_view key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    Row row;
    switch (sqlite3_column_int(stmt, 1)) {
      case static_cast<int>(RowType::Int):
        row.type = RowType::Int;
        row.i = clampToInt(sqlite3_column_int64(stmt, 2));
        break;
      case static_cast<int>(RowType::Float):
        row.type = RowType::Float;
        // ivalue keeps the float's exact bits (SQLite turns NaN into NULL and -0.0 into 0);
        // fvalue is the readable copy, used when the bits are missing.
        if (sqlite3_column_type(stmt, 2) == SQLITE_INTEGER) {
          row.f = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(stmt, 2)));
        } else {
          row.f = static_cast<float>(sqlite3_column_double(stmt, 3));
        }
        break;
      case static_cast<int>(RowType::String): {
        row.type = RowType::String;
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4));
        if (text != nullptr) {
          row.s = std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 4)));
        }
        break;
      }
      default:
        continue;  // a type this game never writes: skip the row, keep the rest
    }
    onRow(key, row);
  }
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE) return fail(rc, "load");
  return {};
}

FileResult StoreFile::write(bool clearFirst, const std::function<bool(Change&)>& next) {
  if (m_db == nullptr) return {FileStatus::Failed, "not open", SQLITE_MISUSE};
  auto run = [&]() -> FileResult {
    FileResult begun = exec(m_begin, "begin");
    if (!begun.ok()) return begun;
    if (clearFirst) {
      FileResult cleared = exec(m_eraseAll, "delete all");
      if (!cleared.ok()) return cleared;
    }
    Change change;
    while (next(change)) {
      int rc;
      if (change.erase) {
        rc = bindText(m_erase, 1, change.key);
        if (rc == SQLITE_OK) rc = sqlite3_step(m_erase);
        sqlite3_reset(m_erase);
      } else {
        const Row& row = change.row;
        rc = bindText(m_upsert, 1, change.key);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(m_upsert, 2, static_cast<int>(row.type));
        if (rc == SQLITE_OK) {
          switch (row.type) {
            case RowType::Int:
              rc = sqlite3_bind_int(m_upsert, 3, row.i);
              if (rc == SQLITE_OK) rc = sqlite3_bind_null(m_upsert, 4);
              if (rc == SQLITE_OK) rc = sqlite3_bind_null(m_upsert, 5);
              break;
            case RowType::Float:
              // The double of a float is exact, so the REAL column reads back bit-exactly.
              rc = sqlite3_bind_int64(m_upsert, 3, std::bit_cast<std::uint32_t>(row.f));
              if (rc == SQLITE_OK) rc = sqlite3_bind_double(m_upsert, 4, static_cast<double>(row.f));
              if (rc == SQLITE_OK) rc = sqlite3_bind_null(m_upsert, 5);
              break;
            case RowType::String:
              rc = sqlite3_bind_null(m_upsert, 3);
              if (rc == SQLITE_OK) rc = sqlite3_bind_null(m_upsert, 4);
              if (rc == SQLITE_OK) rc = bindText(m_upsert, 5, row.s);
              break;
          }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(m_upsert);
        sqlite3_reset(m_upsert);
      }
      if (rc != SQLITE_DONE) return fail(rc, change.erase ? "delete" : "write");
    }
    return exec(m_commit, "commit");
  };

  FileResult result = run();
  if (!result.ok() && sqlite3_get_autocommit(m_db) == 0) {
    sqlite3_step(m_rollback);
    sqlite3_reset(m_rollback);
  }
  const int primary = result.code & 0xff;
  if (result.status == FileStatus::Unusable && primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) {
    result.status = FileStatus::Failed;
  }
  return result;
}

Writability writability(const std::filesystem::path& file) {
  Writability w;
  const std::filesystem::path probe = withSuffix(file, ".probe-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  } else if (errno != EEXIST) {  // EEXIST: a stale probe of an earlier run with this pid
    w.folder = "its folder cannot be written (" + std::string(std::strerror(errno)) + ")";
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    // Opening for writing changes nothing in the file.
    const int f = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (f >= 0)
      ::close(f);
    else if (errno == EACCES || errno == EPERM || errno == EROFS)
      w.file = "the file cannot be written (" + std::string(std::strerror(errno)) + ")";
  }
  return w;
}

std::string precheck(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(st)) return {};
  if (!std::filesystem::is_regular_file(st)) return "not a regular file";
  if (std::filesystem::file_size(file, ec) != 0 || ec) return {};
  // Until the first checkpoint a WAL database may live wholly in its -wal file.
  std::uintmax_t walSize = std::filesystem::file_size(withSuffix(file, "-wal"), ec);
  if (!ec && walSize > 0) return {};
  return "empty file";
}

bool setAside(const std::filesystem::path& file, std::filesystem::path& aside, std::string& error) {
  aside.clear();
  const std::string stamp = timeStamp();
  std::filesystem::path target = withSuffix(file, ".corrupt-" + stamp);
  for (int n = 2; n < 1000; ++n) {
    bool taken = present(target);
    for (const char* suffix : kCompanions) taken = taken || present(withSuffix(target, suffix));
    if (!taken) break;
    target = withSuffix(file, ".corrupt-" + stamp + "-" + std::to_string(n));
  }

  std::error_code ec;
  if (present(file)) {
    std::filesystem::rename(file, target, ec);
    if (ec) {
      error = "cannot move " + file.string() + " aside: " + ec.message();
      return false;
    }
    aside = target;
  }
  for (const char* suffix : kCompanions) {
    const std::filesystem::path companion = withSuffix(file, suffix);
    if (!present(companion)) continue;
    std::filesystem::rename(companion, withSuffix(target, suffix), ec);
    if (ec) std::filesystem::remove_all(companion, ec);
    if (ec) {
      error = "cannot move " + companion.string() + " aside: " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace bd::store_detail
