// SPDX-License-Identifier: Apache-2.0
#include "platform/render/noise.h"

#include <cmath>

namespace bd::noise {
namespace {

// Turns lattice coordinates and a seed into repeatable pseudo-random numbers and blends them into
// smooth noise. An integer hash gives each lattice corner its number; value noise floors the
// point, hashes the corners around it and interpolates by the faded fraction. The fractal sums
// call that noise at doubling frequency, with a new seed per octave, and divide by the total
// weight. Nothing is stored between calls, so a result depends on the arguments alone.
std::uint32_t mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

// The slope is zero at 0 and 1, so neighbouring cells meet without a crease; 0.25 gives 0.15625.
float fade(float t) { return t * t * (3.0f - 2.0f * t); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// % keeps the sign of v, hence the second step: -1 with period 4 becomes 3. A period of 0 leaves v
// unwrapped.
int wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

float value2(glm::vec2 p, std::uint32_t seed, int period) {
  const float fx = std::floor(p.x), fy = std::floor(p.y);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  const float tx = fade(p.x - fx), ty = fade(p.y - fy);
  auto h = [&](int i, int j) { return hash(wrap(x + i, period), wrap(y + j, period), seed); };
  return lerp(lerp(h(0, 0), h(1, 0), tx), lerp(h(0, 1), h(1, 1), tx), ty);
}

}  // namespace

float hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  const std::uint32_t h = mix(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^
                              mix(static_cast<std::uint32_t>(y) * 0x85EBCA77U ^ mix(seed + 0x632BE5ABU)));
  // A float holds 24 bits exactly, so the largest result, 16777215 / 16777216, stays below 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

float hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
  // Folds z into the seed, so each layer is a 2D hash of its own.
  return hash(x, y, mix(static_cast<std::uint32_t>(z) * 0xC2B2AE3DU ^ seed));
}

float value(glm::vec2 p, std::uint32_t seed) { return value2(p, seed, 0); }

float value(glm::vec3 p, std::uint32_t seed) {
  const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
  const float tx = fade(p.x - fx), ty = fade(p.y - fy), tz = fade(p.z - fz);
  auto h = [&](int i, int j, int k) { return hash(x + i, y + j, z + k, seed); };
  const float a = lerp(lerp(h(0, 0, 0), h(1, 0, 0), tx), lerp(h(0, 1, 0), h(1, 1, 0), tx), ty);
  const float b = lerp(lerp(h(0, 0, 1), h(1, 0, 1), tx), lerp(h(0, 1, 1), h(1, 1, 1), tx), ty);
  return lerp(a, b, tz);
}

namespace {

// Octaves of value noise, each at twice the frequency and half the weight of the one before.
template <class V>
float octaves(V p, int count, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < count; ++i) {
    sum += value(p, seed + static_cast<std::uint32_t>(i)) * weight;
    total += weight;
    p *= 2.0f;
    weight *= 0.5f;
  }
  // Three octaves weigh 0.875 together; dividing by that restores the full 0..1 range. A count of
  // 0 gives 0.
  return total > 0 ? sum / total : 0;
}

}  // namespace

float fbm(glm::vec2 p, int count, std::uint32_t seed) { return octaves(p, count, seed); }
float fbm(glm::vec3 p, int count, std::uint32_t seed) { return octaves(p, count, seed); }

float tiledFbm(glm::vec2 p, int period, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += value2(p, seed + static_cast<std::uint32_t>(i), period) * weight;
    total += weight;
    p *= 2.0f;
    // Doubles along with p, so every octave repeats over the same stretch of the caller's
    // coordinates.
    period *= 2;
    weight *= 0.5f;
  }
  return total > 0 ? sum / total : 0;
}

}  // namespace bd::noise
