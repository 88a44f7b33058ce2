// SPDX-License-Identifier: Apache-2.0
// The tunes sound like music: each plays a melody over a chord a bar with a beat, in a key and
// tempo of its own. The scores say what should sound; the synthesised clips are listened to with
// a tuned filter (the Goertzel algorithm) at the notes the score names and the notes beside them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/audio/clip_library.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/music_score.h"
#include "platform/core/log.h"

namespace bd::test {
namespace {

using synth::Tune;

double hzOf(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Power of one frequency in `count` samples from `first` (Hann-windowed).
double power(const PcmClip& c, std::size_t first, std::size_t count, double hz) {
  const double w = 2.0 * M_PI * hz / c.sampleRate;
  const double k = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < count && first + i < c.samples.size(); ++i) {
    const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count));
    const double s = c.samples[first + i] / 32768.0 * hann + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// Power of a pitch class (0 = C) over the two octaves the chords sit in (above the kick drum).
double pitchClassPower(const PcmClip& c, std::size_t first, std::size_t count, int pitchClass) {
  double p = 0;
  for (int midi = 48 + pitchClass; midi < 72; midi += 12) p += power(c, first, count, hzOf(midi));
  return p;
}

class MusicTest : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { log::setEcho(false); }
  const Tune& tune() const { return *synth::tune(GetParam()); }
  const PcmClip& clip() { return *m_library.get(GetParam()); }
  std::size_t at(float beat) const { return static_cast<std::size_t>(beat * tune().beatSeconds() * synth::kSampleRate); }
  ClipLibrary m_library;
};

TEST_P(MusicTest, EveryBarSoundsItsChord) {
  const Tune& t = tune();
  ASSERT_EQ(t.bars.size(), 4u);
  for (std::size_t bar = 0; bar < t.bars.size(); ++bar) {
    SCOPED_TRACE("bar " + std::to_string(bar + 1));
    // The second half of the bar, when the pad has settled.
    const std::size_t first = at(static_cast<float>(bar * 4) + 2.0f), count = at(2.0f);
    std::set<int> chord;
    for (int n : t.bars[bar].notes()) chord.insert(n % 12);
    double in = 0, out = 0;
    for (int pc = 0; pc < 12; ++pc) {
      const double p = pitchClassPower(clip(), first, count, pc);
      (chord.count(pc) ? in : out) += p;
    }
    // Note for note, the chord's three ring well above the nine others (which the drums and the
    // melody's passing notes touch).
    EXPECT_GT(in / 3.0, 4.0 * out / 9.0);
  }
}

TEST_P(MusicTest, TheMelodySingsOverTheChords) {
  const Tune& t = tune();
  std::set<int> pitches;
  for (const auto& n : t.melody) pitches.insert(n.midi);
  EXPECT_GE(t.melody.size(), 12u);
  EXPECT_GE(pitches.size(), 6u) << "a tune, not a drone";
  int heard = 0;
  for (const auto& n : t.melody) {
    if (n.length < 0.5f) continue;  // too short to hear apart from its neighbours here
    const std::size_t first = at(n.beat + 0.05f), count = at(std::min(n.length, 1.0f) * 0.8f);
    const double note = power(clip(), first, count, hzOf(n.midi));
    const double beside = std::max(power(clip(), first, count, hzOf(n.midi + 1)), power(clip(), first, count, hzOf(n.midi - 1)));
    heard += note > 10.0 * beside;
  }
  int long_ = 0;
  for (const auto& n : t.melody) long_ += n.length >= 0.5f;
  EXPECT_GE(heard, long_ * 9 / 10) << "the lead's notes stand out at their own pitch";
}

TEST_P(MusicTest, ABeatDrivesIt) {
  const Tune& t = tune();
  // Loudness in steps of 10 ms, and how much it jumps from one step to the next.
  const std::size_t frame = synth::kSampleRate / 100;
  const PcmClip& c = clip();
  std::vector<double> loud;
  for (std::size_t i = 0; i + frame <= c.samples.size(); i += frame) {
    double s = 0;
    for (std::size_t j = 0; j < frame; ++j) s += std::abs(static_cast<double>(c.samples[i + j]));
    loud.push_back(s / static_cast<double>(frame));
  }
  auto rise = [&](std::size_t k) { return k >= 1 && k < loud.size() ? std::max(0.0, loud[k] - loud[k - 1]) : 0.0; };
  double onKick = 0, elsewhere = 0;
  int kicks = 0, others = 0;
  const float step = t.beatSeconds() / 4.0f;
  for (std::size_t bar = 0; bar < t.bars.size(); ++bar) {
    for (std::size_t s = 0; s < t.kick.size(); ++s) {
      const double seconds = (static_cast<double>(bar) * 16 + static_cast<double>(s)) * step;
      const auto k = static_cast<std::size_t>(seconds * 100.0);
      const double r = std::max(rise(k), rise(k + 1));
      if (t.kick[s] != '.') {
        onKick += r;
        ++kicks;
      } else if (t.snare[s] == '.') {
        elsewhere += r;
        ++others;
      }
    }
  }
  ASSERT_GE(kicks, 8) << "a kick at least twice a bar";
  EXPECT_GT(onKick / kicks, 3.0 * elsewhere / std::max(others, 1)) << "the sound jumps on the kicks";
}

INSTANTIATE_TEST_SUITE_P(EveryTune, MusicTest,
                         ::testing::Values("music_menu", "music_drive", "music_complete", "music_fail"));

TEST(Tunes, EachContextHasATuneOfItsOwn) {
  std::set<float> tempos;
  std::set<int> keys;
  for (const Tune& t : synth::tunes()) {
    tempos.insert(t.bpm);
    keys.insert(t.bars.front().root % 12 + (t.bars.front().minor ? 12 : 0));
    EXPECT_TRUE(ClipLibrary().has(t.name));
  }
  EXPECT_EQ(synth::tunes().size(), 4u);
  EXPECT_EQ(tempos.size(), 4u) << "four tempos";
  EXPECT_EQ(keys.size(), 4u) << "four keys";
  // The sad one is minor and slowest, the one for driving the fastest.
  EXPECT_TRUE(synth::tune("music_fail")->bars.front().minor);
  EXPECT_EQ(*tempos.begin(), synth::tune("music_fail")->bpm);
  EXPECT_EQ(*tempos.rbegin(), synth::tune("music_drive")->bpm);
}

}  // namespace
}  // namespace bd::test
