// SPDX-License-Identifier: Apache-2.0
#include "progress/progress_transfer.h"

#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/replay/build_id.h"
#include "platform/services/atomic_file.h"
#include "platform/store/settings_store.h"
#include "progress/progress_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace bd::progress_transfer {

namespace fs = std::filesystem;

namespace {

// Moves the player's progress between the settings store and a JSON file. Exporting turns the
// store's entries into text through progress_file and writes it atomically. Importing reads and
// checks the whole file, writes the current progress to a new backup, trims the old backups, and
// only then deletes the store's progress keys and sets those of the file. That order keeps a
// refused file or a failed backup from changing the store. Refusals go through failed, which logs
// the reason and returns it in a Result with ok false.
Result failed(std::string message) {
  log::warn("progress: " + message);
  return {false, std::move(message), {}, 0};
}

// The current progress as a file's text.
std::string currentText(int& count) {
  const progress_file::Values values = SettingsStore::instance().entries();
  // count is an output: it ends as the number of known keys. write leaves the other keys out by
  // itself, so this loop only counts and logs.
  count = 0;
  for (const auto& [key, v] : values) {
    if (progress_file::known(key)) ++count;
    else log::info("progress: " + key + " is not part of the progress and stays out of the file");
  }
  return progress_file::write(values, replay::buildId());
}

// A backup name not taken yet: "backup-20240601-120000.json", then "-2", "-3", ...
fs::path freeBackupName() {
  const std::tm t = Device::localTime();
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
  const fs::path folder = backupFolder();
  std::error_code ec;
  // The first try carries no number; n = 2 adds "-2". With 999 names of one stamp taken the path
  // comes back empty, which importFrom treats as having no backup and refuses.
  for (int n = 1; n < 1000; ++n) {
    const fs::path p = folder / ("backup-" + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".json");
    if (!fs::exists(p, ec)) return p;
  }
  return {};
}

// Backups kept at the most; an import past them drops the oldest (by the time each was written).
constexpr std::size_t kKeptBackups = 20;

void dropOldBackups(const fs::path& folder) {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> backups;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (e.is_regular_file(ec) && name.starts_with("backup-") && name.ends_with(".json"))
      backups.emplace_back(e.last_write_time(ec), e.path());
  }
  if (backups.size() <= kKeptBackups) return;
  std::sort(backups.begin(), backups.end());
  // The pair's first member is the write time, so the oldest come first: with 23 backups this
  // removes indexes 0, 1 and 2 and leaves 20.
  for (std::size_t i = 0; i + kKeptBackups < backups.size(); ++i) fs::remove(backups[i].second, ec);
}

}  // namespace

fs::path panelFile() {
  const fs::path data = Device::dataDirectory();
  return data.empty() ? fs::path() : data / "saves" / "progress.json";
}

fs::path backupFolder() {
  const fs::path data = Device::dataDirectory();
  return data.empty() ? fs::path() : data / "saves";
}

Result exportTo(const fs::path& file) {
  if (file.empty()) return failed("there is no file to export to");
  int count = 0;
  const std::string text = currentText(count);
  if (!writeFileAtomically(file, text)) return failed("the progress could not be written to " + file.string());
  log::info("progress: exported " + std::to_string(count) + " values to " + file.string());
  return {true, "Progress saved to " + file.string(), {}, count};
}

Result importFrom(const fs::path& file) {
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return failed("there is no progress file at " + file.string());
  // On an error file_size gives the largest possible number and sets ec, so a file whose size
  // cannot be told is refused before anything is read into memory.
  if (fs::file_size(file, ec) > progress_file::kMaxFileBytes || ec) return failed(file.string() + " is too large to be a progress file");
  std::ifstream in(file, std::ios::binary);
  if (!in) return failed(file.string() + " could not be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<progress_file::Values> values = progress_file::read(text, error);
  if (!values) return failed(file.filename().string() + " was not imported, nothing changed: " + error);

  // The progress as it stands is kept first; without a backup nothing is replaced.
  const fs::path backup = freeBackupName();
  int kept = 0;
  const std::string before = currentText(kept);
  if (backup.empty() || !writeFileAtomically(backup, before))
    return failed("the current progress could not be kept as a backup, so nothing was imported");
  // Runs after the new backup is written, so that one counts among those kept. The imported file
  // may itself be an old backup that is dropped here; its values are already in memory.
  dropOldBackups(backup.parent_path());

  SettingsStore& store = SettingsStore::instance();
  // Progress keys the file does not hold must go as well, or the result would mix the old progress
  // with the new. Keys outside the progress stay.
  for (const auto& [key, v] : store.entries())
    if (progress_file::known(key)) store.deleteKey(key);
  for (const auto& [key, v] : *values) {
    if (const int* i = std::get_if<int>(&v)) store.setInt(key, *i);
    else if (const float* f = std::get_if<float>(&v)) store.setFloat(key, *f);
    else store.setString(key, std::get<std::string>(v));
  }
  store.flush();
  log::info("progress: imported " + std::to_string(values->size()) + " values from " + file.string() + "; the previous progress is in " +
            backup.string());
  return {true, "Progress loaded; the previous progress is kept in " + backup.filename().string(), backup,
          static_cast<int>(values->size())};
}

}  // namespace bd::progress_transfer
