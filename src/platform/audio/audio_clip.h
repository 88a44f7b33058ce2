#pragma once
// SPDX-License-Identifier: Apache-2.0
// A sound as 16-bit mono PCM in memory, with its sample rate and whether it is made to loop.
#include <cstdint>
#include <string>
#include <vector>

namespace bd {

struct PcmClip {
  std::string name;
  int sampleRate = 44100;  // samples per second
  bool loopable = false;   // its end joins its start without a click
  std::vector<std::int16_t> samples;

  double lengthSeconds() const {
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
  }
};

}  // namespace bd
