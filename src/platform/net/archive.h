#pragma once
// SPDX-License-Identifier: Apache-2.0
// Unpacking a downloaded zip archive (libzip) into one folder, as a whole or not at all. Outside
// input is held to these rules, checked from the central directory before anything is written:
//   - flat file names only: no folder part, no "." or "..", no absolute path, no control byte;
//   - no links, devices or folders; no name twice; no encrypted entry;
//   - at most `maxEntries` entries, `maxEntryBytes` each, `maxTotalBytes` in all, and no entry
//     unpacking to more than `maxRatio` times its compressed size;
//   - every byte counted while unpacking (a size the archive lies about stops there) and every
//     CRC checked.
// installArchive writes the archive and its files into a fresh temporary folder beside the target
// and swaps that folder in whole, so a failed or partial download never leaves half a set.
#include "platform/core/routine.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

struct ArchiveLimits {
  std::size_t maxEntries = 256;
  std::size_t maxEntryBytes = 16u << 20;
  std::size_t maxTotalBytes = 64u << 20;
  double maxRatio = 100.0;
};

struct ArchiveResult {
  bool ok = false;
  std::string error;               // why the archive was refused
  std::vector<std::string> files;  // the names written, in archive order
};

// A name that stays inside the folder it is written to.
bool isFlatFileName(std::string_view name);

// Unpacks `archive` into the existing folder `into` (nothing is removed on failure: callers
// unpack into a fresh folder). `reserved` names may not be used by an entry.
ArchiveResult extractFlatArchive(const std::filesystem::path& archive, const std::filesystem::path& into,
                                 const ArchiveLimits& limits = {}, const std::vector<std::string>& reserved = {});

// Writes `bytes` as `archiveName` and its files into a new folder, then puts that folder in the
// place of `target` (made if missing); the old contents go only after the swap. Blocking.
ArchiveResult installArchive(std::span<const unsigned char> bytes, const std::string& archiveName,
                             const std::filesystem::path& target, const ArchiveLimits& limits = {});

struct ArchiveInstall : AsyncOperation {
  ArchiveResult result;
};

// installArchive on a worker thread; the result completes on the main thread.
std::shared_ptr<ArchiveInstall> installArchiveAsync(std::vector<unsigned char> bytes, std::string archiveName,
                                                    std::filesystem::path target, ArchiveLimits limits = {});

}  // namespace bd
