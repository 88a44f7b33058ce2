#pragma once
// SPDX-License-Identifier: Apache-2.0
// The text side of scene files: reading a file with a size limit, parsing JSON that may carry
// // and /* */ comments, and finding the line of a value from its JSON path for error messages.
// Messages name the file and a line, and never quote the text itself: a file that is not a scene
// (a mistyped include, a binary) must not have its content copied into the log.
#include "platform/core/value_types.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

namespace bd::scene_text {

// Reads a whole regular file of at most `maxBytes` bytes; false with `error` naming the file.
bool readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& error);

// Parses `text` (comments allowed). Refuses nesting deeper than `maxDepth` and numbers beyond the
// range of a double before the parser sees them. Errors read "<display>: invalid JSON at line L,
// column C: <reason>".
bool parse(const std::string& text, const std::string& display, int maxDepth, nlohmann::json& out,
           std::string& error);

// The 1-based line where the value at `path` starts (or where the part of the path that exists
// ends); 0 when the text is not shaped as expected.
std::size_t lineOf(const std::string& text, std::span<const ReadContext::Part> path);

// "line L, column C" of a byte offset.
std::string lineAndColumn(const std::string& text, std::size_t byte);

}  // namespace bd::scene_text
