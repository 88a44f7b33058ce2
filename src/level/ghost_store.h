#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the best runs are kept: one ghost file per level and difficulty in the data folder's
// "ghosts" folder ("ghosts/level-7-Normal.ghost"). A file is read whole and checked (ghost_file.h)
// before any of it is used; one that is not sound is left alone and not played, with a log line
// saying why.
#include "platform/replay/ghost_file.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace bd::ghost_store {

// The file of that level and class; empty without a data folder or for a class no level has.
std::filesystem::path fileFor(int level, std::string_view runClass);
// The recording of the level's best run on that class, when a sound one of this build is kept.
std::optional<replay::GhostRecording> load(int level, std::string_view runClass);
// Writes the recording over the level's file (a crash leaves the old one or the new one whole).
bool save(const replay::GhostRecording& recording);

}  // namespace bd::ghost_store
