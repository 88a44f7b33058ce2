#pragma once
// SPDX-License-Identifier: Apache-2.0
// The progress file: the whole of the player's progress and settings in one JSON file, to carry to
// another machine or keep aside, and to bring back.
//
//   { "format": "busdrive-progress", "version": 1, "build": "0.1.0-1a2b3c4d5e6f",
//     "values": { "Cash": {"int": 1250}, "Music": {"float": 0.3}, "SimpleMode": {"string": "true"}, ... } }
//
// Every key of the settings store that is part of the progress has a rule here: its type and the
// values it may hold ("Cash" a whole number from 0, "Stars 14" 0 to 3, "CurrentDifficulty" one of
// the three names, ...). A file is read whole and every value checked against its rule before it
// is used: a file with an unknown key, a value of the wrong type or out of its range, another
// format or version, or one that is not JSON, is refused with the first fault named. Keys of the
// store that are no part of the progress (the services server a developer set, ...) are neither
// written nor read.
#include "platform/store/settings_store.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bd::progress_file {

constexpr const char* kFormat = "busdrive-progress";
constexpr int kVersion = 1;
constexpr std::size_t kMaxFileBytes = 1u << 20;
constexpr std::size_t kMaxValues = 4096;
constexpr std::size_t kMaxStringBytes = 256;

using Values = std::vector<std::pair<std::string, SettingsStore::StoredValue>>;

// Whether the key is part of the progress.
bool known(std::string_view key);
// Empty when the value suits the key's rule, else what is wrong with it.
std::string check(std::string_view key, const SettingsStore::StoredValue& value);

// The file's text for these values (keys outside the progress are left out).
std::string write(const Values& values, std::string_view build);
// The values of a sound file; nothing, with `error` naming the first fault, otherwise.
std::optional<Values> read(std::string_view text, std::string& error);

}  // namespace bd::progress_file
