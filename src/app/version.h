#pragma once
// SPDX-License-Identifier: Apache-2.0
// What `busdrive --version` says: the game's version and the build it came from (the git commit
// and its date, written at build time; see cmake/build_info.cmake).
#include <string>

namespace bd {

// One line, e.g. "busdrive 0.1.0 (commit 1a2b3c4d5e6f, 2026-12-23)".
std::string versionText();
// The version and the build, e.g. "0.1.0 commit 1a2b3c4d5e6f": what a ghost file is bound to.
std::string buildIdentity();

}  // namespace bd
