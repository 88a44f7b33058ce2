#pragma once
// SPDX-License-Identifier: Apache-2.0
// Checks on screenshots: reading a PNG, regions of a picture (window pixels, which are reference
// units at 1280x720), their pixel counts and mean colours, and where the tests write their PNGs.
#include "platform/render/image.h"

#include <glm/vec2.hpp>
#include <stb/stb_image.h>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace bd::test {

// A PNG file as a picture (RGBA, row 0 at the top); empty when it cannot be read.
inline Picture readPng(const std::filesystem::path& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) return Picture{};
  Picture p(w, h);
  std::copy(data, data + static_cast<std::size_t>(w) * h * 4, p.rgba.begin());
  stbi_image_free(data);
  return p;
}

struct Region {
  int x0, y0, x1, y1;
};

inline int area(Region r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }

// The square of half-width `half` around a point.
inline Region around(glm::vec2 p, int half) {
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  return {x - half, y - half, x + half, y + half};
}

// How many pixels of the region satisfy the predicate.
template <typename Fn>
int countPixels(const Picture& img, Region r, Fn&& predicate) {
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) n += predicate(img.at(x, y)) ? 1 : 0;
  return n;
}

inline glm::vec4 mean(const Picture& img, Region r) {
  glm::vec4 sum(0);
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) sum += img.at(x, y);
  return sum / static_cast<float>(area(r));
}

// Same colour (alpha aside) within the tolerance, by default 4 of 255 a channel.
inline bool near(const glm::vec4& a, const glm::vec4& b, float tolerance = 4.0f / 255.0f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// BD_SCREENSHOT_DIR when set (CTest points it into the build tree), else the temporary folder.
inline std::filesystem::path screenshotDir() {
  const char* d = std::getenv("BD_SCREENSHOT_DIR");
  return d ? std::filesystem::path(d) : std::filesystem::temp_directory_path();
}

// Runs a driver script that takes screenshots into `dir` (every "{dir}" in it names that folder)
// in the game with rendering on, its replies in dir/replies.txt. Returns the game's exit code.
inline int runScreenshotScript(const std::string& game, const std::filesystem::path& dir, const std::string& name,
                               std::string script) {
  std::filesystem::create_directories(dir);
  for (std::size_t at; (at = script.find("{dir}")) != std::string::npos;) script.replace(at, 5, dir.string());
  const std::filesystem::path file = dir / name;
  std::ofstream(file) << script;
  const std::string cmd = "BUSDRIVE_RENDER=1 '" + game + "' --headless --fresh --script '" + file.string() + "' >'" +
                          (dir / "replies.txt").string() + "' 2>&1";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bd::test
