// SPDX-License-Identifier: Apache-2.0
// The sound effects and the engine hum.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/clip_synth.h"

namespace bd::synth {
namespace {



float seconds(std::size_t i) { return static_cast<float>(i) / kSampleRate; }

void click(Buffer& b) {
  Noise n{7};
  for (std::size_t i = 0; i < b.data.size(); ++i) {
    const float t = seconds(i);
    b.data[i] = std::sin(kTwoPi * 1800.0f * t) * std::exp(-t / 0.008f) + n.next() * 0.2f * std::exp(-t / 0.003f);
  }
}

// One second of hum whose every part repeats a whole number of times in that second, so the
// loop joins without a seam: harmonics of 55 Hz, a roughness of many whole-hertz partials and an
// 11 Hz throb of the firing.
void engine(Buffer& b) {
  Noise n{11};
  float phases[9];
  for (float& p : phases) p = (n.next() + 1.0f) * 3.14159f;
  struct Partial { float hz, amp, phase; };
  std::vector<Partial> rough;
  for (int hz = 90; hz <= 420; hz += 7) rough.push_back({static_cast<float>(hz), 0.04f, (n.next() + 1.0f) * 3.14159f});
  for (std::size_t i = 0; i < b.data.size(); ++i) {
    const float t = seconds(i);
    float v = 0;
    for (int k = 1; k <= 8; ++k) v += std::sin(kTwoPi * 55.0f * k * t + phases[k]) / static_cast<float>(k);
    for (const Partial& p : rough) v += std::sin(kTwoPi * p.hz * t + p.phase) * p.amp;
    v *= 0.8f + 0.2f * std::sin(kTwoPi * 11.0f * t);
    b.data[i] = v;
  }
}

void crash(Buffer& b) {
  Noise n{13};
  float low = 0;
  for (std::size_t i = 0; i < b.data.size(); ++i) {
    const float t = seconds(i);
    low += (n.next() - low) * 0.15f;  // darker noise for the body of the hit
    const float body = low * std::exp(-t / 0.22f) * 2.5f;
    const float thump = std::sin(kTwoPi * 60.0f * t) * std::exp(-t / 0.12f);
    const float ring = (std::sin(kTwoPi * 420.0f * t) + 0.7f * std::sin(kTwoPi * 1130.0f * t) +
                        0.5f * std::sin(kTwoPi * 2210.0f * t)) * 0.25f * std::exp(-t / 0.18f);
    const float fadeOut = std::min(1.0f, (static_cast<float>(b.data.size() - i)) / (kSampleRate * 0.02f));
    b.data[i] = (body + thump + ring) * fadeOut;
  }
}

void checkpoint(Buffer& b) {
  auto bell = [&](float start, float hz) {
    for (std::size_t i = static_cast<std::size_t>(start * kSampleRate); i < b.data.size(); ++i) {
      const float t = seconds(i) - start;
      const float env = std::min(1.0f, t / 0.004f) * std::exp(-t / 0.16f);
      b.data[i] += (std::sin(kTwoPi * hz * t) + 0.3f * std::sin(kTwoPi * hz * 2.76f * t)) * env;
    }
  };
  bell(0.0f, 880.0f);
  bell(0.12f, 1320.0f);
}

// Fills a looping clip from a generator of samples that never repeats by itself (noise): the
// generator runs a little past the end, and that overrun fades into the start with equal power, so
// the last sample leads into the first as if the sound went on.
template <class Next>
void seamlessLoop(Buffer& b, Next&& next) {
  const std::size_t n = b.data.size();
  const std::size_t fade = std::min<std::size_t>(n / 4, kSampleRate / 2);
  for (std::size_t i = 0; i < n; ++i) b.data[i] = next(i);
  for (std::size_t i = 0; i < fade; ++i) {
    const float x = static_cast<float>(i) / static_cast<float>(fade) * 1.5707963f;
    b.data[i] = b.data[i] * std::sin(x) + next(n + i) * std::cos(x);
  }
}

// A town heard from the road: a low rumble of traffic, a car passing now and then and birds. Every
// slow swell repeats a whole number of times in the loop.
void ambientCity(Buffer& b) {
  Noise n{17};
  float low = 0, lower = 0;
  const float loop = static_cast<float>(b.data.size()) / kSampleRate;
  seamlessLoop(b, [&](std::size_t i) {
    const float t = static_cast<float>(i) / kSampleRate;
    low += (n.next() - low) * 0.02f;
    lower += (low - lower) * 0.05f;
    const float swell = 0.6f + 0.4f * std::sin(kTwoPi * t * 2.0f / loop);       // traffic comes and goes
    const float pass = std::exp(-std::pow((std::fmod(t, loop / 2.0f) - 1.5f) / 0.6f, 2.0f));  // a car by
    float v = lower * 6.0f * swell + low * 1.5f * pass;
    // Two chirps of a bird, twice in the loop.
    for (float at : {2.6f, 2.75f, 6.1f, 6.22f}) {
      const float d = std::fmod(t - at + loop, loop);
      if (d < 0.09f) v += std::sin(kTwoPi * (3200.0f + 9000.0f * d) * d) * std::sin(3.14159f * d / 0.09f) * 0.35f;
    }
    return v;
  });
}

// Wind across the heights: band-limited noise in slow gusts, with a faint whistle in them.
void ambientWind(Buffer& b) {
  Noise n{23};
  float a = 0, c = 0;
  const float loop = static_cast<float>(b.data.size()) / kSampleRate;
  seamlessLoop(b, [&](std::size_t i) {
    const float t = static_cast<float>(i) / kSampleRate;
    a += (n.next() - a) * 0.08f;
    c += (a - c) * 0.08f;
    const float gust = 0.45f + 0.35f * std::sin(kTwoPi * t / loop) + 0.2f * std::sin(kTwoPi * t * 3.0f / loop + 1.0f);
    const float whistle = std::sin(kTwoPi * 660.0f * t + 3.0f * std::sin(kTwoPi * t * 2.0f / loop)) * 0.05f;
    return (a - c) * 4.0f * gust + whistle * gust * gust;
  });
}

}  // namespace

void makeEffect(const ClipInfo& info, Buffer& b) {
  if (info.name == "click") click(b);
  else if (info.name == "engine") engine(b);
  else if (info.name == "crash") crash(b);
  else if (info.name == "checkpoint") checkpoint(b);
  else if (info.name == "ambient_city") ambientCity(b);
  else if (info.name == "ambient_wind") ambientWind(b);
}

}  // namespace bd::synth
