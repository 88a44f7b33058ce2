// SPDX-License-Identifier: Apache-2.0
#include "level/ghost_store.h"

#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/replay/build_id.h"
#include "platform/services/atomic_file.h"
#include "progress/best_times.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bd::ghost_store {

namespace fs = std::filesystem;

// Maps a level and run class to one file and moves recordings between that file and memory. Both
// load and save go through fileFor, so they agree on the path and both stop when it comes back
// empty. Saving stamps the data with the current build id, the same id that loading hands to the
// decoder to check against.
fs::path fileFor(int level, std::string_view runClass) {
  const fs::path data = Device::dataDirectory();
  // The class is a stored choice: only the known names ever become part of a path.
  if (data.empty() || level < 0 || level >= best_times::kLevels || !best_times::validRunClass(runClass)) return {};
  return data / "ghosts" / ("level-" + std::to_string(level) + "-" + std::string(runClass) + ".ghost");
}

std::optional<replay::GhostRecording> load(int level, std::string_view runClass) {
  const fs::path file = fileFor(level, runClass);
  std::error_code ec;
  // A missing file is the normal case before a first best run, so it returns without a log line.
  if (file.empty() || !fs::is_regular_file(file, ec)) return std::nullopt;
  const auto size = fs::file_size(file, ec);
  // The size is checked before reading, so an oversized file is not pulled into memory.
  if (ec || size > replay::kMaxFileBytes) {
    log::warn("ghost: " + file.filename().string() + " is not used: too large");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto recording = replay::decodeGhost(bytes, {replay::buildId(), level, runClass}, why);
  if (!recording) log::warn("ghost: " + file.filename().string() + " is not used: " + why);
  return recording;
}

bool save(const replay::GhostRecording& recording) {
  const fs::path file = fileFor(recording.level, recording.runClass);
  if (file.empty()) return false;
  std::error_code ec;
  // A folder that already exists is no error; the result rests on the write below.
  fs::create_directories(file.parent_path(), ec);
  const std::vector<std::uint8_t> bytes = replay::encodeGhost(recording, replay::buildId());
  const bool ok = writeFileAtomically(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (ok) log::info("ghost: kept the best run in " + file.filename().string() + " (" + std::to_string(bytes.size()) + " bytes)");
  else log::warn("ghost: could not write " + file.string());
  return ok;
}

}  // namespace bd::ghost_store
