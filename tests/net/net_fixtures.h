#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small pictures and archives made in code for the net tests, and a services server on loopback.
#include "platform/services/services_server_process.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bd::test {

using Bytes = std::vector<unsigned char>;

Bytes pngOf(int width, int height);
// A picture painted pixel by pixel: `paint(x, y)` gives the red, green and blue of each.
using Paint = std::function<std::array<unsigned char, 3>(int x, int y)>;
Bytes pngOf(int width, int height, const Paint& paint);
Bytes jpegOf(int width, int height);
// A PNG whose header says 16×16 but whose image data unpacks to `unpackedBytes`.
Bytes pngBomb(std::size_t unpackedBytes);

struct ZipEntry {
  std::string name;
  Bytes data;
  bool symlink = false;
  bool store = false;  // kept uncompressed
};
Bytes zipOf(const std::vector<ZipEntry>& entries);
// Replaces every occurrence of `from` by `to` (same length) in the bytes.
void patch(Bytes& bytes, const std::string& from, const std::string& to);
Bytes filled(std::size_t n, unsigned char v);

std::filesystem::path freshFolder(const std::string& name);
void writeFile(const std::filesystem::path& p, const std::string& text);
void writeFile(const std::filesystem::path& p, const Bytes& bytes);
std::string readFile(const std::filesystem::path& p);

// Runs `step` until `done` holds or 15 s of wall time pass; returns whether it held. Tests wait on
// conditions, never on a fixed delay.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step);

}  // namespace bd::test
