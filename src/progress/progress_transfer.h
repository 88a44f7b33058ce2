#pragma once
// SPDX-License-Identifier: Apache-2.0
// Exporting the whole progress to a file and importing it again (the settings panel's Export and
// Import, `busdrive --export FILE` and `--import FILE`). An import reads and checks the whole file
// first (progress_file.h); only a sound file replaces anything, and before it does, the progress
// as it stood is written to a backup file beside the saves ("saves/backup-<time>.json" in the data
// folder; the last 20 are kept). Without a backup nothing is replaced.
#include <filesystem>
#include <string>

namespace bd::progress_transfer {

struct Result {
  bool ok = false;
  std::string message;            // for the player: what was done, or why nothing was
  std::filesystem::path backup;   // the backup an import wrote
  int values = 0;                 // written or read
};

// The file the settings panel exports to and imports from: "saves/progress.json" in the data
// folder (empty without one).
std::filesystem::path panelFile();
// The folder the backups go to.
std::filesystem::path backupFolder();

Result exportTo(const std::filesystem::path& file);
Result importFrom(const std::filesystem::path& file);

}  // namespace bd::progress_transfer
