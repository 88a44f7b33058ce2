// SPDX-License-Identifier: Apache-2.0
// Cubemap skies, each a function of the world direction (y up) painted onto the six faces.
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <functional>

#include "platform/render/generated_art.h"
#include "platform/render/noise.h"

namespace bd::art {
namespace {

using glm::vec3;

using noise::smoothstep;

// Stars as single bright cells of a direction grid; `density` is the share of lit cells.
float starField(const vec3& d, float cellsPerUnit, float density, std::uint32_t seed) {
  // Floored before the integer cast, which alone would round towards zero and merge the cells on
  // both sides of each axis.
  const glm::vec3 c = glm::floor(d * cellsPerUnit);
  const float h = noise::hash(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z), seed);
  // With density 0.012, a cell stays dark unless its hash reaches 0.988.
  if (h < 1.0f - density) return 0.0f;
  // Brightness takes its own seed; reusing h, which is already close to 1 here, would make all
  // stars about equally bright.
  return 0.4f + 0.6f * noise::hash(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.z), seed + 1);
}

// Cloud cover 0..1 on a flat layer above the viewer.
float clouds(const vec3& d, float scale, float cover, std::uint32_t seed) {
  if (d.y <= 0.01f) return 0.0f;
  // Projects the direction onto the flat layer. The added 0.15 limits stretching near the horizon:
  // at d.y = 0.01 the divisor is 0.16.
  const glm::vec2 p = glm::vec2(d.x, d.z) / (d.y + 0.15f) * scale;
  const float n = noise::fbm(p, 5, seed);
  // The first factor turns noise into cover: with cover 0.42 clouds start at 0.58 and are full at
  // 0.78. The second fades them out towards the horizon.
  return smoothstep(1.0f - cover, 1.0f - cover + 0.2f, n) * smoothstep(0.01f, 0.2f, d.y);
}

vec3 day(const vec3& d) {
  const float e = d.y;
  vec3 c;
  if (e >= 0) {
    // A power below 1 makes the colour change fastest near the horizon: e = 0.1 is already about a
    // quarter of the way to the zenith blue.
    c = glm::mix(vec3(0.72f, 0.84f, 0.96f), vec3(0.20f, 0.45f, 0.88f), std::pow(e, 0.6f));
  } else {
    c = glm::mix(vec3(0.62f, 0.68f, 0.70f), vec3(0.33f, 0.38f, 0.34f), smoothstep(0.0f, 0.3f, -e));
  }
  const vec3 sun = glm::normalize(vec3(0.45f, 0.55f, 0.7f));
  const float s = glm::dot(d, sun);
  // Without the max, the even power would paint a second glow opposite the sun.
  c += vec3(1.0f, 0.9f, 0.7f) * std::pow(glm::max(s, 0.0f), 64.0f) * 0.35f;
  const float cover = clouds(d, 1.6f, 0.42f, 61);
  c = glm::mix(c, vec3(0.97f, 0.97f, 0.98f) - vec3(0.12f) * (1.0f - e), cover * 0.9f);
  // The disc, about 2 degrees in radius, is set after the clouds, so they do not cover it.
  if (s > 0.9993f) c = vec3(1.0f, 0.98f, 0.9f);
  return c;
}

vec3 dusk(const vec3& d) {
  const float e = d.y;
  vec3 c;
  if (e >= 0) {
    const vec3 horizon(1.0f, 0.52f, 0.22f), mid(0.78f, 0.32f, 0.45f), top(0.20f, 0.12f, 0.36f);
    // Both pieces equal mid at e = 0.25, so the gradient has no visible step there.
    c = e < 0.25f ? glm::mix(horizon, mid, e / 0.25f) : glm::mix(mid, top, smoothstep(0.25f, 0.9f, e));
  } else {
    c = glm::mix(vec3(0.45f, 0.25f, 0.25f), vec3(0.12f, 0.08f, 0.12f), smoothstep(0.0f, 0.25f, -e));
  }
  const vec3 sun = glm::normalize(vec3(-0.6f, 0.06f, 0.8f));
  const float s = glm::dot(d, sun);
  c += vec3(1.0f, 0.55f, 0.2f) * std::pow(glm::max(s, 0.0f), 12.0f) * 0.5f;
  // Tripling y lets the horizon fade in clouds() finish at a real height of about 0.067 instead of
  // 0.2, so clouds sit lower than by day.
  const float cover = clouds(d * vec3(1, 3, 1), 1.2f, 0.35f, 71);
  c = glm::mix(c, vec3(0.95f, 0.5f, 0.55f), cover * 0.6f);
  if (s > 0.999f) c = vec3(1.0f, 0.85f, 0.6f);
  return c;
}

vec3 nightCity(const vec3& d) {
  const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
  // The floor on the divisor keeps straight up and straight down from dividing by zero.
  const float tanE = d.y / glm::max(horizontal, 1e-4f);  // tangent of the elevation
  vec3 c = glm::mix(vec3(0.10f, 0.11f, 0.26f), vec3(0.015f, 0.02f, 0.08f), smoothstep(0.0f, 0.8f, d.y));
  if (d.y > 0.12f) c += vec3(starField(d, 140.0f, 0.012f, 81)) * 0.9f;
  // Skyline: buildings side by side round the horizon, each with its own width and height.
  const float az = std::atan2(d.x, d.z) / (2.0f * 3.14159265f) + 0.5f;  // 0..1 round the horizon
  constexpr int kBuildings = 150;
  const float slot = az * kBuildings;
  // An azimuth of exactly 1 gives slot 150, which the remainder wraps back to building 0.
  const int b = static_cast<int>(slot) % kBuildings;
  // Squaring keeps most buildings low: a hash of 0.5 gives 0.085, while the tallest approach 0.25.
  const float h = 0.03f + 0.22f * std::pow(noise::hash(b, 0, 82), 2.0f);
  // Replaces the colour outright, so stars do not show through buildings.
  if (tanE < h) {
    c = vec3(0.03f, 0.035f, 0.06f);
    // Windows: a grid on each facade, some lit warm, some cool.
    const float wx = (slot - std::floor(slot)) * 6.0f, wy = tanE * 90.0f;
    const int cx = static_cast<int>(wx), cy = static_cast<int>(std::floor(wy));
    // Of the six columns, 0 and 5 stay blank as wall, which separates the windows of neighbouring
    // buildings.
    const bool inWindow = wx - cx > 0.3f && wy - std::floor(wy) > 0.35f && cx > 0 && cx < 5;
    // Steps of 8 leave room for the six columns, so no two buildings share a hash input: building
    // 2, column 3 uses 19.
    const float lit = noise::hash(b * 8 + cx, cy, 83);
    if (inWindow && tanE > 0.0f && lit > 0.55f) {
      c = lit > 0.9f ? vec3(0.6f, 0.8f, 1.0f) : vec3(1.0f, 0.82f, 0.45f) * (0.7f + 0.3f * lit);
    }
    // Heights are positive, so all directions below the horizon reach this branch; past this small
    // margin they become plain ground.
    if (tanE < -0.02f) c = vec3(0.02f, 0.02f, 0.035f);
  }
  return c;
}

vec3 space(const vec3& d) {
  vec3 c(0.0f);
  // A nebula along a tilted band across the sky.
  const vec3 band = glm::normalize(vec3(0.3f, 1.0f, -0.4f));
  // Full strength on the great circle at right angles to the band vector, fading to nothing about
  // 33 degrees away from it.
  const float inBand = 1.0f - smoothstep(0.0f, 0.55f, std::abs(glm::dot(d, band)));
  const float n = noise::fbm(d * 2.5f, 5, 91);
  const float hue = noise::fbm(d * 1.5f + vec3(7.0f), 3, 92);
  const float glow = smoothstep(0.42f, 0.75f, n) * inBand;
  c += glm::mix(vec3(0.45f, 0.10f, 0.55f), vec3(0.10f, 0.30f, 0.70f), hue) * glow * 0.8f;
  c += vec3(starField(d, 160.0f, 0.02f, 93));
  c += vec3(starField(d, 60.0f, 0.004f, 94)) * vec3(1.0f, 0.9f, 0.8f);
  // Glow and two star layers can add up to more than 1.
  return glm::min(c, vec3(1.0f));
}

}  // namespace

const std::vector<std::string>& skyNames() {
  static const std::vector<std::string> names{"sky_day", "sky_dusk", "sky_night_city", "sky_space"};
  return names;
}

bool makeSky(std::string_view name, CubemapPicture& out, int faceSize) {
  std::function<vec3(const vec3&)> fn;
  if (name == "sky_day") fn = day;
  else if (name == "sky_dusk") fn = dusk;
  else if (name == "sky_night_city") fn = nightCity;
  else if (name == "sky_space") fn = space;
  // Cleared before the checks, so a failed call leaves no earlier sky in out.
  out = CubemapPicture();
  // An unknown name leaves fn empty, and calling it would throw.
  if (!fn || faceSize <= 0) return false;
  out.size = faceSize;
  for (int f = 0; f < 6; ++f) {
    Picture& img = out.faces[static_cast<std::size_t>(f)];
    img = Picture(faceSize, faceSize);
    for (int y = 0; y < faceSize; ++y) {
      for (int x = 0; x < faceSize; ++x) {
        // Samples pixel centres: at faceSize 256 the first is 0.5 / 256, so neighbouring faces do
        // not both sample their shared edge.
        const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(faceSize);
        const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(faceSize);
        img.set(x, y, glm::vec4(fn(cubeFaceDirection(f, s, t)), 1.0f));
      }
    }
  }
  return true;
}

}  // namespace bd::art
