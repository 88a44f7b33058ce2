// SPDX-License-Identifier: Apache-2.0
#include "app/screenshot_folder.h"

#include <cstdlib>
#include <string>

namespace bd {

namespace fs = std::filesystem;

// Chooses a screenshot's path in two steps: the environment gives the folder, then the folder is
// created if needed and searched for a free name. An empty path means failure, and an empty folder
// passes through as one.
fs::path picturesFolder() {
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute()) return fs::path(home) / "Pictures";
  return {};
}

fs::path nextScreenshotFile(const fs::path& folder, const std::tm& now) {
  if (folder.empty()) return {};
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Creation errors land in ec instead of throwing; this check decides.
  if (!fs::is_directory(folder, ec)) return {};
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &now);
  for (int n = 1; n < 10000; ++n) {
    const fs::path p = folder / ("busdrive-" + std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".png");
    if (!fs::exists(p, ec)) return p;
  }
  return {};
}

}  // namespace bd
