// SPDX-License-Identifier: Apache-2.0
#include "app/asset_paths.h"

#include <cstdlib>

// Set by the build (cmake/install_dirs.cmake); the fallbacks keep a hand-made build working.
#ifndef BD_DATA_FROM_BIN
#define BD_DATA_FROM_BIN "../share/busdrive"
#endif
#ifndef BD_INSTALLED_DATADIR
#define BD_INSTALLED_DATADIR "/usr/local/share/busdrive"
#endif
#ifndef BD_BUILD_DIR
// Left empty, inside() answers false for every program, and the source tree's assets are not
// tried.
#define BD_BUILD_DIR ""
#endif

namespace bd {

namespace fs = std::filesystem;

namespace {

const char* kMarker = "scenes/gameplay/gameplay.json";

// Whether `path` lies inside `dir`, symbolic links resolved.
bool inside(const fs::path& path, const fs::path& dir) {
  // An empty path would otherwise resolve to the working directory and could match by accident.
  if (dir.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path rel = fs::weakly_canonical(path, ec).lexically_relative(fs::weakly_canonical(dir, ec));
  // With dir /w/build, the program /w/build/bin/game gives bin/game and is inside; /w/other/game
  // gives ../other/game and is not. An empty result means the two paths have no relative form.
  return !ec && !rel.empty() && *rel.begin() != "..";
}

std::string triedList(const std::vector<fs::path>& tried) {
  std::string out;
  for (const fs::path& dir : tried) out += "\n  " + dir.string();
  return out;
}

}  // namespace

bool holdsAssets(const fs::path& dir) {
  std::error_code ec;
  // With the error code passed, a folder that cannot be read answers false instead of throwing.
  return !dir.empty() && fs::is_regular_file(dir / kMarker, ec);
}

AssetSearch AssetSearch::forThisProgram(fs::path chosen) {
  AssetSearch s;
  s.chosen = std::move(chosen);
  // The command line beats the environment, and an empty variable is ignored.
  if (s.chosen.empty())
    if (const char* env = std::getenv("BUSDRIVE_ASSETS"); env && *env) s.chosen = env;
  std::error_code ec;
  // If the link cannot be read, executable stays empty and findAssets leaves out the folders that
  // depend on the program's place.
  s.executable = fs::read_symlink("/proc/self/exe", ec);
  s.dataFromBin = BD_DATA_FROM_BIN;
  s.installedData = BD_INSTALLED_DATADIR;
  s.buildTree = BD_BUILD_DIR;
#ifdef BD_SOURCE_DIR
  s.sourceAssets = fs::path(BD_SOURCE_DIR) / "assets";
#endif
  return s;
}

AssetLookup findAssets(const AssetSearch& s) {
  AssetLookup out;
  if (!s.chosen.empty()) {
    // A relative choice is taken from the working directory. The full path goes on the tried list,
    // while the error quotes what the player typed.
    const fs::path dir = fs::absolute(s.chosen).lexically_normal();
    out.tried.push_back(dir);
    if (holdsAssets(dir))
      out.found = dir;
    else
      out.error = "the assets folder '" + s.chosen.string() + "' has no " + kMarker;
    return out;
  }
  // Candidates are listed from most to least specific and the first match ends the search, so
  // their order decides which copy is used.
  std::vector<fs::path> candidates;
  if (inside(s.executable, s.buildTree)) candidates.push_back(s.sourceAssets);
  if (!s.executable.empty()) {
    const fs::path bin = s.executable.parent_path();
    candidates.push_back(bin / "assets");
    if (!s.dataFromBin.empty()) candidates.push_back(bin / s.dataFromBin);
  }
  if (!s.installedData.empty()) candidates.push_back(s.installedData);
  for (const fs::path& c : candidates) {
    // Folds the ".." away by text alone: /opt/game/bin with ../share/busdrive becomes
    // /opt/game/share/busdrive, which also reads better in the error. An empty candidate stays
    // empty, and holdsAssets refuses it.
    const fs::path dir = c.lexically_normal();
    out.tried.push_back(dir);
    if (holdsAssets(dir)) {
      out.found = dir;
      return out;
    }
  }
  out.error = std::string("cannot find the game's assets (a folder with ") + kMarker + "); looked in:" +
              triedList(out.tried) + "\nname the folder with --assets DIR";
  return out;
}

fs::path assetsDirectory() { return findAssets(AssetSearch::forThisProgram({})).found; }

}  // namespace bd
