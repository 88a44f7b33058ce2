// SPDX-License-Identifier: Apache-2.0
// Surface textures: all tile seamlessly, 256 x 256 pixels unless noted.
#include <glm/common.hpp>
#include <glm/vec2.hpp>

#include <cmath>
#include <functional>

#include "platform/render/generated_art.h"
#include "platform/render/noise.h"

namespace bd::art {
namespace {

constexpr int kSize = 256;

using noise::smoothstep;

// u, v in 0..1 across the texture, v downwards in rows.
Picture paint(int size, const std::function<glm::vec4(float u, float v, int x, int y)>& fn) {
  Picture img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      img.set(x, y, fn(u, v, x, y));
    }
  }
  return img;
}

glm::vec4 checker(float u, float v, int, int) {
  const bool light = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 0;
  return light ? glm::vec4(0.85f, 0.85f, 0.85f, 1) : glm::vec4(0.22f, 0.22f, 0.25f, 1);
}

glm::vec4 asphalt(float u, float v, int x, int y) {
  const float grain = noise::tiledFbm({u * 16, v * 16}, 16, 4, 11);
  const float speck = noise::hash(x, y, 12);
  float g = 0.26f + grain * 0.12f + (speck > 0.97f ? 0.08f : 0.0f);
  glm::vec3 c(g, g, g * 1.04f);
  // Solid edge lines and a dashed centre line; the texture runs along v.
  const float edge = std::min(std::abs(u - 0.05f), std::abs(u - 0.95f));
  const bool dash = std::fmod(v, 1.0f) < 0.5f;
  if (edge < 0.015f || (std::abs(u - 0.5f) < 0.012f && dash)) {
    c = glm::mix(c, glm::vec3(0.92f, 0.92f, 0.88f), 0.9f - grain * 0.2f);
  }
  return {c, 1};
}

glm::vec4 grass(float u, float v, int x, int y) {
  const float patches = noise::tiledFbm({u * 8, v * 8}, 8, 4, 21);
  const float blade = noise::hash(x, y, 22);
  const glm::vec3 dark(0.16f, 0.36f, 0.10f), light(0.36f, 0.62f, 0.20f);
  glm::vec3 c = glm::mix(dark, light, patches);
  c *= 0.85f + blade * 0.3f;
  return {c, 1};
}

glm::vec4 concrete(float u, float v, int x, int y) {
  const float n = noise::tiledFbm({u * 12, v * 12}, 12, 5, 31);
  const float pit = noise::hash(x, y, 32) > 0.985f ? -0.12f : 0.0f;
  float g = 0.58f + (n - 0.5f) * 0.18f + pit;
  // Slab joints every half texture.
  const float jx = std::min(std::fmod(u, 0.5f), 0.5f - std::fmod(u, 0.5f));
  const float jy = std::min(std::fmod(v, 0.5f), 0.5f - std::fmod(v, 0.5f));
  if (std::min(jx, jy) < 0.004f) g *= 0.6f;
  return {g, g * 0.99f, g * 0.96f, 1};
}

glm::vec4 wood(float u, float v, int x, int) {
  constexpr int kBoards = 8;
  const int board = static_cast<int>(v * kBoards);
  const float within = v * kBoards - static_cast<float>(board);
  const float tint = noise::hash(board, 0, 41);
  const float grain = noise::tiledFbm({u * 4 + tint * 7, within * 24}, 4, 3, 42);
  const float streaks = std::sin((u * 40 + grain * 6) * 3.14159f) * 0.5f + 0.5f;
  glm::vec3 c = glm::mix(glm::vec3(0.45f, 0.28f, 0.14f), glm::vec3(0.66f, 0.45f, 0.25f), tint);
  c *= 0.85f + streaks * 0.2f;
  // Dark gaps between boards and a staggered butt joint in each board.
  const float joint = std::fmod(u + tint * 0.7f, 1.0f);
  if (within < 0.06f || within > 0.96f || joint < 0.008f) c *= 0.35f;
  (void)x;
  return {c, 1};
}

glm::vec4 stars(float u, float v, int x, int y) {
  const float h = noise::hash(x, y, 51);
  glm::vec3 c(0.01f, 0.01f, 0.03f);
  const float haze = noise::tiledFbm({u * 6, v * 6}, 6, 4, 52);
  c += glm::vec3(0.06f, 0.02f, 0.10f) * smoothstep(0.55f, 0.8f, haze);
  if (h > 0.992f) {
    const float b = 0.5f + noise::hash(x, y, 53) * 0.5f;
    c = glm::vec3(b, b, b * 0.95f + 0.05f);
  }
  return {c, 1};
}

// Kerb blocks: red and white halves along v, a darker seam between blocks.
glm::vec4 kerb(float u, float v, int, int) {
  const float along = std::fmod(v * 2.0f, 1.0f);
  glm::vec3 c = v < 0.5f ? glm::vec3(0.86f, 0.12f, 0.10f) : glm::vec3(0.94f, 0.94f, 0.92f);
  if (along < 0.03f || along > 0.97f) c *= 0.6f;
  c *= 0.92f + 0.08f * (1.0f - std::abs(u - 0.5f) * 2.0f);
  return {c, 1};
}

// Rock: layered grey-brown strata broken up by noise.
glm::vec4 rock(float u, float v, int x, int y) {
  const float n = noise::tiledFbm({u * 6, v * 6}, 6, 5, 61);
  const float strata = std::sin((v * 10.0f + n * 2.0f) * 3.14159f) * 0.5f + 0.5f;
  const float speck = noise::hash(x, y, 62);
  glm::vec3 c = glm::mix(glm::vec3(0.36f, 0.31f, 0.27f), glm::vec3(0.58f, 0.53f, 0.47f), n * 0.7f + strata * 0.3f);
  c *= 0.9f + speck * 0.15f;
  return {c, 1};
}

// Sand: warm, with faint ripples.
glm::vec4 sand(float u, float v, int x, int y) {
  const float n = noise::tiledFbm({u * 8, v * 8}, 8, 4, 71);
  const float ripple = std::sin((v * 24.0f + n * 3.0f) * 3.14159f) * 0.5f + 0.5f;
  const float grain = noise::hash(x, y, 72);
  glm::vec3 c = glm::mix(glm::vec3(0.78f, 0.62f, 0.40f), glm::vec3(0.93f, 0.80f, 0.58f), n);
  c *= 0.93f + ripple * 0.05f + grain * 0.06f;
  return {c, 1};
}

// Facades: four wall colours in the four quarters of the picture, each quarter a grid of 4 x 4
// windows (one window per cell, the cell a floor high); by day the panes are glass, by night most
// of them are lit. The road builder maps each building wall onto one quarter.
constexpr int kFacadeCells = 4;  // windows across and up each quarter

glm::vec4 facade(float u, float v, int x, int y, bool night) {
  const int quarter = (u < 0.5f ? 0 : 1) + (v < 0.5f ? 0 : 2);
  const glm::vec3 walls[4] = {{0.78f, 0.70f, 0.58f}, {0.55f, 0.62f, 0.72f}, {0.80f, 0.80f, 0.78f}, {0.66f, 0.36f, 0.28f}};
  const float cu = std::fmod(u * 2.0f, 1.0f) * kFacadeCells, cv = std::fmod(v * 2.0f, 1.0f) * kFacadeCells;
  const int cx = static_cast<int>(cu), cy = static_cast<int>(cv);
  const float fx = cu - static_cast<float>(cx), fy = cv - static_cast<float>(cy);
  const bool pane = fx > 0.22f && fx < 0.78f && fy > 0.25f && fy < 0.8f;
  const float grain = noise::hash(x, y, 81) * 0.06f;
  if (!pane) {
    const glm::vec3 wall = walls[quarter] * (0.94f + grain) * (fy > 0.9f ? 0.85f : 1.0f);  // a ledge per floor
    return {night ? wall * 0.07f : wall, 1};
  }
  const float lit = noise::hash(cx + quarter * 16, cy, 82);
  if (night) {
    if (lit < 0.62f) {
      const glm::vec3 warm(1.0f, 0.80f, 0.42f), cool(0.75f, 0.88f, 1.0f);
      return {(lit < 0.08f ? cool : warm) * (0.75f + 0.25f * (1.0f - fy)), 1};
    }
    return {0.03f, 0.04f, 0.08f, 1};
  }
  // Glass: dark blue with a brighter reflection towards the top of each pane.
  const glm::vec3 glass = glm::mix(glm::vec3(0.12f, 0.17f, 0.26f), glm::vec3(0.42f, 0.55f, 0.70f), (1.0f - fy) * 0.6f * (0.6f + lit * 0.4f));
  return {glass, 1};
}

// Trees: leaves on the left half, bark on the right half.
glm::vec4 foliage(float u, float v, int x, int y) {
  if (u < 0.5f) {
    const float n = noise::tiledFbm({u * 16, v * 8}, 8, 4, 91);
    const glm::vec3 c = glm::mix(glm::vec3(0.14f, 0.34f, 0.10f), glm::vec3(0.36f, 0.60f, 0.20f), n);
    return {c * (0.9f + noise::hash(x, y, 92) * 0.2f), 1};
  }
  const float streak = std::sin(u * 90.0f + noise::tiledFbm({u * 8, v * 8}, 8, 3, 93) * 4.0f) * 0.5f + 0.5f;
  return {glm::mix(glm::vec3(0.30f, 0.19f, 0.10f), glm::vec3(0.45f, 0.30f, 0.17f), streak), 1};
}

// Street lamps: the post on the left half, the lamp's head on the right half; at night the head
// is lit and the post is dark.
glm::vec4 lamp(float u, float, int, int, bool night) {
  if (u < 0.5f) return night ? glm::vec4(0.08f, 0.08f, 0.10f, 1) : glm::vec4(0.32f, 0.34f, 0.38f, 1);
  return night ? glm::vec4(1.0f, 0.92f, 0.65f, 1) : glm::vec4(0.80f, 0.80f, 0.74f, 1);
}

}  // namespace

const std::vector<std::string>& textureNames() {
  static const std::vector<std::string> names{
      "white", "checker", "asphalt", "grass",        "concrete", "wood", "stars",
      "kerb",  "rock",    "sand",    "facade",       "facade_night", "foliage", "lamp",
      "lamp_night"};
  return names;
}

bool makeTexture(std::string_view name, Picture& out) {
  out = Picture();
  if (name == "white") out = paint(4, [](float, float, int, int) { return glm::vec4(1); });
  else if (name == "checker") out = paint(kSize, checker);
  else if (name == "asphalt") out = paint(kSize, asphalt);
  else if (name == "grass") out = paint(kSize, grass);
  else if (name == "concrete") out = paint(kSize, concrete);
  else if (name == "wood") out = paint(kSize, wood);
  else if (name == "stars") out = paint(kSize, stars);
  else if (name == "kerb") out = paint(kSize, kerb);
  else if (name == "rock") out = paint(kSize, rock);
  else if (name == "sand") out = paint(kSize, sand);
  else if (name == "facade") out = paint(kSize, [](float u, float v, int x, int y) { return facade(u, v, x, y, false); });
  else if (name == "facade_night") out = paint(kSize, [](float u, float v, int x, int y) { return facade(u, v, x, y, true); });
  else if (name == "foliage") out = paint(kSize, foliage);
  else if (name == "lamp") out = paint(16, [](float u, float v, int x, int y) { return lamp(u, v, x, y, false); });
  else if (name == "lamp_night") out = paint(16, [](float u, float v, int x, int y) { return lamp(u, v, x, y, true); });
  return !out.empty();
}

}  // namespace bd::art
