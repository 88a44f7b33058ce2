#pragma once
// SPDX-License-Identifier: Apache-2.0
// Deterministic hash noise for the generated textures and skies: the same input always gives the
// same picture, on every machine.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace bd::noise {

// 0..1 from integer coordinates and a seed.
float hash(std::int32_t x, std::int32_t y, std::uint32_t seed = 0);
float hash(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);
// Smooth value noise in 0..1.
float value(glm::vec2 p, std::uint32_t seed = 0);
float value(glm::vec3 p, std::uint32_t seed = 0);
// Fractal sums of value noise, 0..1, each octave twice the frequency and half the weight.
float fbm(glm::vec2 p, int octaves, std::uint32_t seed = 0);
float fbm(glm::vec3 p, int octaves, std::uint32_t seed = 0);
// Value noise that repeats every `period` units (for tiling textures).
float tiledFbm(glm::vec2 p, int period, int octaves, std::uint32_t seed = 0);
// 0 below a, 1 above b, a smooth S between.
inline float smoothstep(float a, float b, float x) {
  float t = (x - a) / (b - a);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return t * t * (3.0f - 2.0f * t);
}

}  // namespace bd::noise
