#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the game's assets (scenes and models) are, wherever the game was built or installed.
//
// Tried in this order, the first folder that holds the gameplay scene wins:
//   1. the folder the player named (`--assets DIR`, else the BUSDRIVE_ASSETS environment value):
//      an explicit choice is used or refused, never passed over for another;
//   2. the source tree's assets/, for a program that runs inside its own build tree (ahead of any
//      installed copy, which may be older; and only there, so an installed game never quietly
//      reads a checkout's files);
//   3. beside the program: <bin>/assets, then <bin>/../share/busdrive (an install under any
//      prefix, or an unpacked package);
//   4. the data folder of the configured install prefix (<prefix>/share/busdrive), for a program
//      copied away from it.
#include <filesystem>
#include <string>
#include <vector>

namespace bd {

struct AssetSearch {
  std::filesystem::path chosen;       // --assets or BUSDRIVE_ASSETS; empty when neither is given
  std::filesystem::path executable;   // the running program
  std::filesystem::path dataFromBin;  // the installed data folder relative to the program's folder
  std::filesystem::path installedData;
  std::filesystem::path buildTree, sourceAssets;

  // The search for this program: its place from /proc/self/exe and the folders of this build.
  static AssetSearch forThisProgram(std::filesystem::path chosen);
};

struct AssetLookup {
  std::filesystem::path found;               // empty when no folder holds the assets
  std::vector<std::filesystem::path> tried;  // every folder looked at, in order
  std::string error;                         // what to tell the player when nothing was found
};

// Whether `dir` holds the game's assets (the gameplay scene, the one scene every build has).
bool holdsAssets(const std::filesystem::path& dir);

AssetLookup findAssets(const AssetSearch& search);

// The assets of this program without a choice of the player's other than BUSDRIVE_ASSETS (tests,
// benchmarks); empty when none is found.
std::filesystem::path assetsDirectory();

}  // namespace bd
