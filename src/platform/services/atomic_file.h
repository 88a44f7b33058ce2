#pragma once
// SPDX-License-Identifier: Apache-2.0
// Writing a small file so that a crash or power loss leaves either the old or the new contents:
// a temporary file beside it, flushed, renamed over it, and the folder flushed.
#include <filesystem>
#include <string_view>

namespace bd {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace bd
