#pragma once
// SPDX-License-Identifier: Apache-2.0
// Mounts of this test process alone, for faults of the file system itself: a small tmpfs that
// fills up (a full disk) and a folder mounted read-only. The process moves into a user and mount
// namespace of its own, so neither root nor any change to the machine's mounts is needed, and the
// games it starts afterwards see the same mounts. Systems that refuse new namespaces (some
// containers) say why, and the tests skip.
#include <cstddef>
#include <filesystem>
#include <string>

namespace bd::test {

// Call while the process has one thread. Safe to call again.
bool enterPrivateMounts(std::string& why);
// A tmpfs of `bytes` at `dir` (which must exist).
bool mountSmallDisk(const std::filesystem::path& dir, std::size_t bytes, std::string& why);
// `dir` mounted read-only over itself, or that mount taken away again.
bool mountReadOnly(const std::filesystem::path& dir, std::string& why);
bool unmount(const std::filesystem::path& dir, std::string& why);

// Fills the file system under `dir` with one file until not one more byte fits; removing that
// file makes room again. The number of bytes written.
std::size_t fillDisk(const std::filesystem::path& file);

}  // namespace bd::test
