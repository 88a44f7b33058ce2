// SPDX-License-Identifier: Apache-2.0
// Promotion archives come from the services server: whatever the bytes, installing one either
// puts flat files into the promotion folder alone, or refuses it and leaves nothing behind.
#include "platform/net/archive.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// A folder of this run, in memory where the system has one: every input writes files.
const fs::path& scratch() {
  static const fs::path p = [] {
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("bd-fuzz-archive-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path target = scratch() / "CP Plugin";
  const std::string archiveName = "org.busdrive.game.zip";
  const bd::ArchiveResult r = bd::installArchive(std::span<const unsigned char>(data, size), archiveName, target);
  std::error_code ec;
  // Only the promotion folder may be left beside it: no temporary folder, nothing that escaped.
  for (const auto& e : fs::directory_iterator(scratch(), ec))
    if (e.path() != target) __builtin_trap();
  if (r.ok) {
    std::set<std::string> expected(r.files.begin(), r.files.end());
    expected.insert(archiveName);
    for (const auto& e : fs::directory_iterator(target, ec)) {
      if (!e.is_regular_file(ec) || e.is_symlink(ec)) __builtin_trap();
      if (!expected.erase(e.path().filename().string())) __builtin_trap();
    }
    if (!expected.empty()) __builtin_trap();
  } else if (r.error.empty()) {
    __builtin_trap();
  }
  fs::remove_all(target, ec);
  return 0;
}
