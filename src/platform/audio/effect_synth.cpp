// The sound effects and the engine hum.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/clip_synth.h"

namespace bd::synth {
namespace {


struct Noise {
  std::uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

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

}  // namespace

void makeEffect(const ClipInfo& info, Buffer& b) {
  if (info.name == "click") click(b);
  else if (info.name == "engine") engine(b);
  else if (info.name == "crash") crash(b);
  else if (info.name == "checkpoint") checkpoint(b);
}

}  // namespace bd::synth
