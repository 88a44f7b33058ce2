#pragma once
// SPDX-License-Identifier: Apache-2.0
// The persistent settings store: the player's progress and settings as typed values (ints, floats,
// strings) under string keys, kept in a SQLite file in the data directory. Reads come from memory;
// the writes of one frame reach the file together in one transaction at the frame's end, so a
// crash or power loss keeps every committed frame whole. The game always runs: a damaged file is
// set aside and the last good copy (written when a run ends well) is put back, or a fresh store
// starts; a file that cannot be written is read and the run's changes stay in memory; a full
// disk is no damage: the file is kept as it is and the changes wait in memory until there is room.
// condition() and savingProblem() tell which, so the player can be told.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace bd {

class EnginePart;

namespace store_detail {
class StoreFile;
struct FileResult;
}  // namespace store_detail

class SettingsStore {
 public:
  // The process-wide store the game uses. Until open() is called it works in memory only.
  static SettingsStore& instance();
  static EnginePart enginePart();
  ~SettingsStore();  // commits what is pending and closes the file

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (creating it and its folder if needed) the SQLite file: WAL journal, synchronous=FULL.
  // A corrupt or unreadable file is moved aside as "<file>.corrupt-<YYYYmmdd-HHMMSS>" (with its
  // -wal/-shm/-journal companions) and the last good copy "<file>.backup" takes its place, or a
  // fresh store starts, with a warning in the log. When the folder or the file cannot be written,
  // the file is only read. Every stored value is loaded into memory; writes made before open()
  // that are not yet committed are kept on top and commit with the next frame. Returns false only
  // if no store file can be used (the store then keeps working in memory, with a log line).
  // Opening while open closes first.
  bool open(const std::filesystem::path& file);
  // Commits pending writes and closes the file. The values stay readable in memory. After a run
  // in which the file stayed healthy, it is also copied to "<file>.backup": the last good copy.
  void close();
  bool isOpen() const;

  // What the last open() found, for a notice to the player at start.
  enum class Condition {
    Normal,    // read and written as usual (also before any open())
    ReadOnly,  // the file can be read but not written: this run's changes are not saved
    Unsaved,   // no file could be used (unwritable folder, held by another copy): memory only
    Restored,  // the file was damaged: set aside, and the last good copy put back
    Reset,     // the file was damaged and no good copy was left: set aside, a fresh store
    DiskFull,  // the disk is full: the file is read, and this run's changes wait for room
  };
  Condition condition() const;

  // What keeps this run's changes from the file right now: a full disk (they stay in memory and
  // are written once there is room; the store looks about once a second), or a file that fails for
  // another reason. None while commits succeed, and for a store that is read-only or in memory
  // only by condition().
  enum class SavingProblem { None, DiskFull, Failing };
  SavingProblem savingProblem() const;
  static std::filesystem::path backupPath(const std::filesystem::path& file);

  // Reads come from memory. A missing key, or a key stored as another type, reads `def`.
  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, const std::string& def = "") const;
  bool hasKey(std::string_view key) const;
  // Type of a stored key, for the driver's `pref` reads.
  enum class Type { None, Int, Float, String };
  Type typeOf(std::string_view key) const;
  // Every stored key with its value, in key order (the whole progress, for an export).
  using StoredValue = std::variant<int, float, std::string>;
  std::vector<std::pair<std::string, StoredValue>> entries() const;

  // Writing the same value again still counts as a change. A write replaces the key's type.
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  void deleteKey(std::string_view key);
  void deleteAll();

  // Writes every key changed or deleted since the last commit in ONE transaction. The runtime
  // calls it at the end of every frame; it costs nothing when nothing changed. A failed commit
  // keeps the changes for the next one; a commit that finds the file corrupt sets it aside and
  // writes the whole memory contents into a fresh file.
  void commitFrame();
  // The game's explicit "save": the same as commitFrame(), at once.
  void flush();
  // Changes not yet in the file (a deleteAll() counts as one).
  std::size_t pendingCount() const;
  // Test hook: forgets everything in memory and deletes this store's file (fresh state, closed).
  void resetForTests();

  // Where the store was last opened (empty before the first open()).
  std::filesystem::path path() const;

 private:
  using Value = StoredValue;
  using ValueMap = std::map<std::string, Value, std::less<>>;
  // A changed key and its value in m_values, or null when the change is a deletion. Nodes of a
  // std::map stay put, so the commit walks this list without looking anything up again.
  using PendingMap = std::map<std::string, const Value*, std::less<>>;

  SettingsStore();

  void markChanged(std::string_view key, const Value* value);
  void setValue(std::string_view key, Value value);
  const Value* find(std::string_view key) const;
  void commitLocked();
  store_detail::FileResult writePendingLocked();
  bool openFileLocked(ValueMap& loaded);
  bool openReadOnlyLocked(ValueMap& loaded, const std::string& why, bool folderWritable);
  bool openWhileDiskFullLocked(ValueMap& loaded, const std::string& why);
  bool retryWritableLocked(bool now);
  bool restoreBackupLocked(ValueMap& loaded);
  void writeBackupLocked();
  void recoverFromCorruptionLocked(const std::string& reason);
  void closeLocked(bool commitFirst);

  mutable std::mutex m_mutex;  // main thread only by design; the lock only keeps misuse safe
  std::unique_ptr<store_detail::StoreFile> m_file;
  std::filesystem::path m_path;
  ValueMap m_values;
  PendingMap m_pending;         // keys set or deleted since the last commit
  bool m_clearPending = false;  // deleteAll() since the last commit: empty the table first
  bool m_commitFailing = false; // a commit failed and was logged; quiet until one succeeds
  bool m_healthy = false;       // opened for writing and no damage found since: worth a backup
  bool m_lastFailDiskFull = false;  // the last failed commit found no room on the disk
  bool m_waitingForRoom = false;    // opened on a full disk: read only until writing works again
  int m_roomCheck = 0;              // commits since the last look for room
  Condition m_condition = Condition::Normal;
};

}  // namespace bd
