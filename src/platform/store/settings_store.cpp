// SPDX-License-Identifier: Apache-2.0
#include "platform/store/settings_store.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"
#include "platform/store/store_file.h"

#include <functional>

namespace bd {

using store_detail::FileResult;
using store_detail::FileStatus;
using store_detail::Row;
using store_detail::RowType;
using store_detail::StoreFile;

namespace {
// Keeps the settings in a map in memory that the getters read, and beside it a map of changed keys
// whose pointers lead into the first. Setters update both; a commit hands the changes to the file
// in one write and forgets them only when that succeeds. Opening picks between writing, reading
// only, the backup, a fresh file and memory alone. The public methods that use this state take
// m_mutex, which is not recursive, so the private helpers expect it held and do not lock.
Installed<SettingsStore> g_store;  // made by the engine
}  // namespace

SettingsStore& SettingsStore::instance() { return *g_store; }

// Plain new, because the constructor is private and std::make_unique could not reach it.
EnginePart SettingsStore::enginePart() { return g_store.adopt(std::unique_ptr<SettingsStore>(new SettingsStore())); }

SettingsStore::SettingsStore() : m_file(std::make_unique<StoreFile>()) {
}

// Commits and closes but, unlike close(), writes no backup. Its body has to be here, where
// StoreFile is a complete type that unique_ptr can delete.
SettingsStore::~SettingsStore() {
  std::lock_guard lock(m_mutex);
  closeLocked(true);
}

// ---- opening and closing ----------------------------------------------------------------------

bool SettingsStore::open(const std::filesystem::path& file) {
  std::lock_guard lock(m_mutex);
  // Pending changes go to the old file first. Those that cannot be written stay in m_pending and
  // are laid over the new file's values below.
  if (m_file->isOpen()) closeLocked(true);
  m_path = file;
  m_commitFailing = false;
  m_healthy = false;
  m_waitingForRoom = false;
  m_condition = Condition::Normal;

  ValueMap loaded;
  // On failure m_values and m_pending are untouched, so the store goes on from memory.
  if (!openFileLocked(loaded)) return false;

  // Writes made while the store was in memory only are newer than the file: keep them on top.
  ValueMap merged = m_clearPending ? ValueMap{} : std::move(loaded);
  // Each pointer is turned to the node in `merged`, because the assignment below destroys the old
  // nodes. With coins=5 and skin=2 in the file, and coins=8 and a deleted skin pending, `merged`
  // holds only coins=8, and both changes still wait for the next commit.
  for (auto& [key, value] : m_pending) {
    if (value != nullptr) {
      value = &merged.insert_or_assign(key, *value).first->second;
    } else {
      merged.erase(key);
    }
  }
  m_values = std::move(merged);  // moves the nodes, so the pending pointers stay valid
  return true;
}

namespace {

// Collects the file's rows into a value map.
std::function<void(std::string_view, const Row&)> rowsInto(std::map<std::string, std::variant<int, float, std::string>, std::less<>>& loaded) {
  // The map is captured by reference, so it must outlive the returned function.
  return [&loaded](std::string_view key, const Row& row) {
    std::variant<int, float, std::string> value;
    switch (row.type) {
      case RowType::Int: value = row.i; break;
      case RowType::Float: value = row.f; break;
      case RowType::String: value = std::string(row.s); break;
    }
    loaded.insert_or_assign(std::string(key), std::move(value));
  };
}

// The side files belong to the database beside them: SQLite could apply a leftover -wal to a new
// file of the same name. Errors are ignored, as some of these files are often not there.
void removeWithCompanions(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path p = file;
    p += suffix;
    std::error_code ec;
    std::filesystem::remove(p, ec);
  }
}

}  // namespace

std::filesystem::path SettingsStore::backupPath(const std::filesystem::path& file) {
  std::filesystem::path p = file;
  p += ".backup";
  return p;
}

// Returns true with m_file open and `loaded` filled, or false with the condition set to Unsaved.
// The tests go from the mildest cause to the worst, and the file is moved only once it is known to
// be unusable.
bool SettingsStore::openFileLocked(ValueMap& loaded) {
  const std::string name = m_path.string();
  std::error_code ec;
  if (m_path.has_parent_path()) std::filesystem::create_directories(m_path.parent_path(), ec);

  const store_detail::Writability writable = store_detail::writability(m_path);
  if (!writable.ok()) {
    // An empty `folder` means that the folder is fine and the file itself is the obstacle; the
    // reason is then in `file`.
    const bool folderWritable = writable.folder.empty();
    if (openReadOnlyLocked(loaded, folderWritable ? writable.file : writable.folder, folderWritable)) return true;
    if (!folderWritable) {
      m_condition = Condition::Unsaved;
      return false;
    }
    // Its folder can be written: an unreadable file is set aside like any damaged one.
  }

  FileResult result;
  result.reason = store_detail::precheck(m_path);
  if (result.reason.empty()) {
    result = m_file->open(m_path, rowsInto(loaded));
    if (result.ok()) {
      if (!m_file->note().empty()) log::warn("Settings store " + name + ": " + m_file->note());
      m_healthy = true;
      return true;
    }
  } else {
    // A file that fails the precheck is not opened at all and takes the same way as a damaged one.
    result.status = FileStatus::Unusable;
  }
  // Asked before the status, so that a lack of room does not get the file set aside.
  if (result.diskFull) return openWhileDiskFullLocked(loaded, result.reason);
  // Any other failure says nothing of damage, so the file stays where it is.
  if (result.status != FileStatus::Unusable) {
    log::error("Settings store " + name + " cannot be opened (" + result.reason +
               "); keeping settings in memory only");
    m_condition = Condition::Unsaved;
    return false;
  }

  // The failed open may have delivered some rows already; they must not mix with those of the
  // backup.
  loaded.clear();
  std::filesystem::path aside;
  std::string error;
  if (!store_detail::setAside(m_path, aside, error)) {
    log::error("Settings store " + name + " is unusable (" + result.reason + ") and " + error +
               "; keeping settings in memory only");
    m_condition = Condition::Unsaved;
    return false;
  }
  const std::string why = result.reason;
  const std::string asideText = aside.empty() ? std::string() : "moved it aside to " + aside.string() + " and ";
  // When this fails it leaves no file at m_path, so the open below starts from nothing.
  if (restoreBackupLocked(loaded)) {
    log::warn("Settings store " + name + " is corrupt or unreadable (" + why + "); " + asideText +
              "restored the last good copy " + backupPath(m_path).string());
    m_condition = Condition::Restored;
    m_healthy = true;
    return true;
  }
  result = m_file->open(m_path, rowsInto(loaded));
  if (!result.ok()) {
    log::error("Settings store " + name + " cannot be created (" + result.reason +
               "); keeping settings in memory only");
    m_condition = Condition::Unsaved;
    return false;
  }
  log::warn("Settings store " + name + " is corrupt or unreadable (" + why + "); " + asideText +
            "started a fresh store");
  m_condition = Condition::Reset;
  m_healthy = true;
  return true;
}

// Sets the condition only on success; after a false return the caller decides what comes next.
bool SettingsStore::openReadOnlyLocked(ValueMap& loaded, const std::string& why, bool folderWritable) {
  const std::string name = m_path.string();
  std::error_code ec;
  // Reading cannot create a file, so a missing one ends here.
  if (!std::filesystem::exists(m_path, ec)) {
    log::error("Settings store " + name + " cannot be created: " + why + "; keeping settings in memory only");
    return false;
  }
  const FileResult result = m_file->openReadOnly(m_path, rowsInto(loaded));
  if (result.ok()) {
    log::warn("Settings store " + name + " is read-only: " + why + "; this run's changes will not be saved");
    m_condition = Condition::ReadOnly;
    return true;
  }
  loaded.clear();
  // With a writable folder the caller goes on to set the file aside and logs the outcome itself.
  if (!folderWritable)
    log::error("Settings store " + name + " cannot be written (" + why + ") nor read (" + result.reason +
               "); keeping settings in memory only");
  return false;
}

bool SettingsStore::openWhileDiskFullLocked(ValueMap& loaded, const std::string& why) {
  // A full disk is no damage: the file is read as it stands, so the player keeps their progress,
  // and writing is tried again as the run goes on.
  const std::string name = m_path.string();
  loaded.clear();
  const FileResult result = m_file->openReadOnly(m_path, rowsInto(loaded));
  if (!result.ok()) {
    loaded.clear();
    log::error("Settings store " + name + " cannot be opened on a full disk (" + why + ") nor read (" +
               result.reason + "); keeping settings in memory only");
    m_condition = Condition::Unsaved;
    return false;
  }
  log::warn("Settings store " + name + ": the disk is full (" + why +
            "); the saved progress is read, and this run's changes are saved once there is room");
  m_condition = Condition::DiskFull;
  // From here on commits look for room. m_healthy stays false until a look succeeds, so no backup
  // is made of a file that was only read.
  m_waitingForRoom = true;
  return true;
}

// Tries to turn the read-only file into a writable one; true when that worked. `now` skips the
// counting.
bool SettingsStore::retryWritableLocked(bool now) {
  // About once a second of frames, and only with something to save.
  constexpr int kCommitsBetweenLooks = 60;
  if (m_pending.empty() && !m_clearPending) return false;
  // Commits 1 to 59 with something to save return here and the 60th looks, which is one second at
  // 60 frames a second.
  if (!now && ++m_roomCheck < kCommitsBetweenLooks) return false;
  m_roomCheck = 0;
  // Memory holds every value already (read at open, changed since): the file's rows are not needed.
  const FileResult result = m_file->open(m_path, [](std::string_view, const Row&) {});
  if (!result.ok()) return false;  // still no room; memory keeps everything
  log::info("Settings store " + m_path.string() + " has room again: saving this run's changes");
  // The condition stays DiskFull, since it tells what open() found; savingProblem() is what
  // follows this flag.
  m_waitingForRoom = false;
  m_healthy = true;
  return true;
}

// True only with m_file open on the restored copy and `loaded` filled from it.
bool SettingsStore::restoreBackupLocked(ValueMap& loaded) {
  const std::filesystem::path backup = backupPath(m_path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(backup, ec)) return false;
  // Copied, not moved, so the backup is still there if this file is damaged again.
  std::filesystem::copy_file(backup, m_path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    log::warn("Settings store " + m_path.string() + ": the last good copy cannot be put back (" + ec.message() + ")");
    // A copy that broke off may have left part of a file, which would stand in the way of a fresh
    // store.
    removeWithCompanions(m_path);
    return false;
  }
  loaded.clear();
  const FileResult result = m_file->open(m_path, rowsInto(loaded));
  if (result.ok()) return true;
  loaded.clear();
  removeWithCompanions(m_path);
  log::warn("Settings store " + m_path.string() + ": the last good copy is damaged too (" + result.reason + ")");
  return false;
}

void SettingsStore::writeBackupLocked() {
  // Written beside and renamed over the old copy, so a crash leaves one whole copy or the other.
  const std::filesystem::path backup = backupPath(m_path);
  std::filesystem::path part = backup;
  part += ".part";
  std::error_code ec;
  // Clears away what a run that broke off during its backup may have left.
  std::filesystem::remove(part, ec);
  const FileResult result = m_file->copyTo(part);
  if (result.ok()) std::filesystem::rename(part, backup, ec);
  // After a good copy `ec` holds the result of the rename, so an error from the first remove does
  // not count.
  if (!result.ok() || ec) {
    log::warn("Settings store " + m_path.string() + ": the last good copy was not written (" +
              (result.ok() ? ec.message() : result.reason) + ")");
    std::filesystem::remove(part, ec);
  }
}

void SettingsStore::close() {
  std::lock_guard lock(m_mutex);
  if (m_waitingForRoom) retryWritableLocked(true);  // a last look for room before the run ends
  // Must come before the backup test, which asks whether anything is still pending. Changes that
  // could not be written stay in m_pending and go on top at the next open().
  commitLocked();
  // A run that ends with every change in a healthy file leaves its copy behind.
  if (m_file->isOpen() && !m_file->isReadOnly() && m_healthy && m_pending.empty() && !m_clearPending)
    writeBackupLocked();
  // No second commit: the one above has just been tried.
  closeLocked(false);
}

void SettingsStore::closeLocked(bool commitFirst) {
  if (commitFirst) commitLocked();
  m_file->close();
}

SettingsStore::Condition SettingsStore::condition() const {
  std::lock_guard lock(m_mutex);
  return m_condition;
}

SettingsStore::SavingProblem SettingsStore::savingProblem() const {
  std::lock_guard lock(m_mutex);
  // Comes first because a store waiting for room does not try to write, so it has no failed commit
  // to report.
  if (m_waitingForRoom) return SavingProblem::DiskFull;
  // m_lastFailDiskFull is not reset by a good commit, so it counts only while m_commitFailing is
  // set.
  if (m_commitFailing) return m_lastFailDiskFull ? SavingProblem::DiskFull : SavingProblem::Failing;
  return SavingProblem::None;
}

bool SettingsStore::isOpen() const {
  std::lock_guard lock(m_mutex);
  return m_file->isOpen();
}

std::filesystem::path SettingsStore::path() const {
  std::lock_guard lock(m_mutex);
  return m_path;
}

void SettingsStore::resetForTests() {
  std::lock_guard lock(m_mutex);
  // Closes without a commit, since the changes are to be forgotten. The files are deleted after
  // this and before m_path is cleared, as their names come from it.
  m_file->close();
  if (!m_path.empty()) {
    removeWithCompanions(m_path);
    std::error_code ec;
    std::filesystem::remove(backupPath(m_path), ec);
  }
  m_path.clear();
  m_healthy = false;
  m_waitingForRoom = false;
  m_condition = Condition::Normal;
  m_values.clear();
  m_pending.clear();
  m_clearPending = false;
  m_commitFailing = false;
}

// ---- reads ------------------------------------------------------------------------------------

const SettingsStore::Value* SettingsStore::find(std::string_view key) const {
  // std::less<> lets the map compare with a string_view, so no string is built for a lookup. The
  // pointer returned is good only while the lock is held and the key is not erased.
  auto it = m_values.find(key);
  return it != m_values.end() ? &it->second : nullptr;
}

int SettingsStore::getInt(std::string_view key, int def) const {
  std::lock_guard lock(m_mutex);
  const Value* v = find(key);
  // get_if gives null for another type and converts nothing: a key stored as the int 3 reads `def`
  // through getFloat().
  const int* i = v != nullptr ? std::get_if<int>(v) : nullptr;
  return i != nullptr ? *i : def;
}

float SettingsStore::getFloat(std::string_view key, float def) const {
  std::lock_guard lock(m_mutex);
  const Value* v = find(key);
  const float* f = v != nullptr ? std::get_if<float>(v) : nullptr;
  return f != nullptr ? *f : def;
}

std::string SettingsStore::getString(std::string_view key, const std::string& def) const {
  std::lock_guard lock(m_mutex);
  const Value* v = find(key);
  const std::string* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
  return s != nullptr ? *s : def;
}

bool SettingsStore::hasKey(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  return find(key) != nullptr;
}

SettingsStore::Type SettingsStore::typeOf(std::string_view key) const {
  std::lock_guard lock(m_mutex);
  const Value* v = find(key);
  if (v == nullptr) return Type::None;
  if (std::holds_alternative<int>(*v)) return Type::Int;
  if (std::holds_alternative<float>(*v)) return Type::Float;
  return Type::String;
}

std::vector<std::pair<std::string, SettingsStore::StoredValue>> SettingsStore::entries() const {
  std::lock_guard lock(m_mutex);
  // Copies made under the lock, so later writes do not reach the caller's list.
  return {m_values.begin(), m_values.end()};
}

// ---- writes -----------------------------------------------------------------------------------

void SettingsStore::markChanged(std::string_view key, const Value* value) {
  // One entry for each key, and the last change wins: setting 5, then 8, then deleting leaves a
  // single null entry, written as one erase.
  auto it = m_pending.find(key);
  if (it != m_pending.end()) {
    it->second = value;
  } else {
    m_pending.emplace(std::string(key), value);
  }
}

void SettingsStore::setValue(std::string_view key, Value value) {
  auto it = m_values.find(key);
  if (it != m_values.end()) {
    // Assigned into the existing node, so a pointer to it in m_pending stays valid and sees the
    // new value, even one of another type.
    it->second = std::move(value);
  } else {
    it = m_values.emplace(std::string(key), std::move(value)).first;
  }
  markChanged(key, &it->second);
}

void SettingsStore::setInt(std::string_view key, int v) {
  std::lock_guard lock(m_mutex);
  // Naming the type fixes which alternative is stored, and with it the type that reads must ask
  // for.
  setValue(key, Value(std::in_place_type<int>, v));
}

void SettingsStore::setFloat(std::string_view key, float v) {
  std::lock_guard lock(m_mutex);
  setValue(key, Value(std::in_place_type<float>, v));
}

void SettingsStore::setString(std::string_view key, std::string_view v) {
  std::lock_guard lock(m_mutex);
  // The type has to be named here: a string_view does not turn into a std::string by itself.
  setValue(key, Value(std::in_place_type<std::string>, v));
}

void SettingsStore::deleteKey(std::string_view key) {
  std::lock_guard lock(m_mutex);
  auto it = m_values.find(key);
  // This may destroy the node that a pending pointer leads to. The markChanged() below replaces
  // that pointer with null under the same lock, so no commit can follow it.
  if (it != m_values.end()) m_values.erase(it);
  // Marked even when unknown here: before open() the file may still hold it.
  markChanged(key, nullptr);
}

void SettingsStore::deleteAll() {
  std::lock_guard lock(m_mutex);
  m_values.clear();
  // These pointers lead to values just destroyed, and the changes no longer matter once the table
  // is emptied. Keys set later are queued again and written after the emptying.
  m_pending.clear();
  m_clearPending = true;
}

std::size_t SettingsStore::pendingCount() const {
  std::lock_guard lock(m_mutex);
  // A deleteAll() followed by setting two keys counts as 3.
  return m_pending.size() + (m_clearPending ? 1 : 0);
}

// ---- commits ----------------------------------------------------------------------------------

void SettingsStore::commitFrame() {
  std::lock_guard lock(m_mutex);
  commitLocked();
}

void SettingsStore::flush() {
  std::lock_guard lock(m_mutex);
  commitLocked();
}

FileResult SettingsStore::writePendingLocked() {
  // Starts at the first change on each call, so a commit after a failed one offers the whole list
  // again.
  auto it = m_pending.begin();
  return m_file->write(m_clearPending, [&](StoreFile::Change& change) {
    // false tells the writer that there are no more changes.
    if (it == m_pending.end()) return false;
    change.key = it->first;
    const Value* value = it->second;
    // A null pointer is a deletion; the row is then left unfilled.
    change.erase = value == nullptr;
    if (value != nullptr) {
      Row& row = change.row;
      if (const int* i = std::get_if<int>(value)) {
        row.type = RowType::Int;
        row.i = *i;
      } else if (const float* f = std::get_if<float>(value)) {
        row.type = RowType::Float;
        row.f = *f;
      } else {
        row.type = RowType::String;
        row.s = std::get<std::string>(*value);
      }
    }
    ++it;
    return true;
  });
}

void SettingsStore::commitLocked() {
  // A successful look makes the file writable, so the same call goes on to save the changes.
  if (m_waitingForRoom) retryWritableLocked(false);
  // In memory only, or a file that cannot be written: the changes wait (for open(), or for room).
  if (!m_file->isOpen() || m_file->isReadOnly()) return;
  if (m_pending.empty() && !m_clearPending) return;

  FileResult result = writePendingLocked();
  // Asked before the general failure, because trying again next frame cannot help a file that is
  // unusable.
  if (result.status == FileStatus::Unusable) {
    recoverFromCorruptionLocked(result.reason);
    return;
  }
  if (!result.ok()) {
    // Noted at each failure, though only the first is logged, so savingProblem() gives the latest
    // cause.
    m_lastFailDiskFull = result.diskFull;
    if (!m_commitFailing) {
      log::warn("Settings store " + m_path.string() + " commit failed (" + result.reason +
                "); keeping " + std::to_string(m_pending.size() + (m_clearPending ? 1 : 0)) +
                " changes for the next frame");
      m_commitFailing = true;
    }
    return;
  }
  // Reached only after a good write. Dropping the changes any earlier would lose them when a
  // commit fails.
  m_pending.clear();
  m_clearPending = false;
  if (m_commitFailing) {
    log::info("Settings store " + m_path.string() + " commits again");
    m_commitFailing = false;
  }
}

// Rebuilds the file from memory, which holds every current value, so neither the old rows nor the
// backup are needed.
void SettingsStore::recoverFromCorruptionLocked(const std::string& reason) {
  const std::string name = m_path.string();
  // Nothing below sets this again, even after a good rewrite, so close() leaves the earlier backup
  // as it is.
  m_healthy = false;
  m_file->close();
  // Whatever happens next, the file must end up holding the whole memory contents.
  m_clearPending = true;
  m_pending.clear();
  // Deletions need no entry, because the table is emptied first. Both maps have the same order, so
  // each key belongs at the end and the hint saves the search.
  for (const auto& [key, value] : m_values) m_pending.emplace_hint(m_pending.end(), key, &value);

  std::filesystem::path aside;
  std::string error;
  if (!store_detail::setAside(m_path, aside, error)) {
    log::error("Settings store " + name + " became corrupt (" + reason + ") and " + error +
               "; keeping settings in memory only");
    // The file is closed now, so commits return early and the full list waits in m_pending for
    // another open().
    return;
  }
  FileResult result = m_file->open(m_path, [](std::string_view, const Row&) {});
  if (!result.ok()) {
    log::error("Settings store " + name + " became corrupt (" + reason +
               ") and a fresh one cannot be created (" + result.reason +
               "); keeping settings in memory only");
    return;
  }
  log::warn("Settings store " + name + " became corrupt (" + reason + "); moved it aside to " +
            aside.string() + " and rewrote the settings into a fresh store");
  result = writePendingLocked();
  if (!result.ok()) {
    log::warn("Settings store " + name + " cannot write the fresh store (" + result.reason +
              "); keeping the changes for the next frame");
    // The fresh file is open and the whole list is still pending, so the next commit tries it
    // again.
    m_commitFailing = true;
    return;
  }
  m_pending.clear();
  m_clearPending = false;
}

}  // namespace bd
