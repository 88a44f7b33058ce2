// SPDX-License-Identifier: Apache-2.0
// Synthesised clips, the engine's pitch and the audio device with and without a sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/audio/audio_device.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/engine_voice.h"
#include "platform/core/log.h"

namespace bd {
namespace {

// Loudness as a fraction of full scale: a clip holding 16384 throughout gives 0.5. The sum is kept
// in double because squares of 16-bit samples would soon overflow an int. An empty clip gives 0
// instead of dividing by zero.
double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  for (auto v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size())) / 32768.0;
}

// Counts sign changes in the left channel only, which sits at the even indices of the interleaved
// samples. Zero counts as positive: left samples -5, 0, 3, -1 give 2 crossings. More crossings
// over the same number of frames mean a higher pitch.
int zeroCrossings(const std::int16_t* stereo, int frames) {
  int n = 0;
  for (int i = 1; i < frames; ++i) n += (stereo[2 * i - 2] < 0) != (stereo[2 * i] < 0);
  return n;
}

class ClipTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::setEcho(false); }
  // A new library for each test, so clips made in one test are not already there in the next.
  ClipLibrary library;
};

TEST_F(ClipTest, EveryClipIsAudibleUnclippedAndOfItsDeclaredLength) {
  const std::vector<std::string> expected{"music_menu", "music_drive", "music_complete", "music_fail",
                                          "click",      "engine",      "crash",          "checkpoint",
                                          "ambient_city", "ambient_wind"};
  // Compares the order as well as the names, so adding or moving a clip in the library means
  // changing this list too.
  EXPECT_EQ(ClipLibrary::names(), expected);
  std::set<std::vector<std::int16_t>> seen;
  for (const auto& name : expected) {
    const PcmClip* c = library.get(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->name, name);
    // The tolerance is one sample period, because a clip holds a whole number of samples and its
    // declared length may fall between two.
    EXPECT_NEAR(c->lengthSeconds(), ClipLibrary::length(name), 1.0 / c->sampleRate) << name;
    EXPECT_GT(rms(c->samples), 0.02) << name << " is (nearly) silent";
    int peak = 0, atLimit = 0;
    for (auto v : c->samples) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      // Widened to int before abs, since the magnitude of -32768 does not fit in 16 bits. The test
      // catches both ends of the range.
      atLimit += std::abs(static_cast<int>(v)) >= 32767;
    }
    EXPECT_EQ(atLimit, 0) << name << " clips";
    EXPECT_GT(peak, 16000) << name << " is far quieter than full scale";
    // The set holds whole sample buffers, so insert reports false when two names give identical
    // sound.
    EXPECT_TRUE(seen.insert(c->samples).second) << name << " repeats another clip";
  }
  // Compares pointers, not contents: a second request must return the same clip object.
  EXPECT_EQ(library.get("engine"), library.get("engine")) << "made once and kept";
}

TEST_F(ClipTest, MusicLastsSecondsAndEffectsAreShort) {
  for (const char* m : {"music_menu", "music_drive", "music_complete", "music_fail"}) {
    EXPECT_GE(ClipLibrary::length(m), 2.0) << m;
    EXPECT_LE(ClipLibrary::length(m), 12.0) << m;
  }
  for (const char* e : {"click", "crash", "checkpoint"}) EXPECT_LT(ClipLibrary::length(e), 1.5) << e;
  EXPECT_TRUE(library.get("music_menu")->loopable);
  EXPECT_TRUE(library.get("engine")->loopable);
  EXPECT_FALSE(library.get("crash")->loopable);
}

TEST_F(ClipTest, LoopingClipsJoinWithoutAClickAndOneShotsEndInSilence) {
  for (const std::string& name : ClipLibrary::names()) {
    const PcmClip* c = library.get(name);
    const auto& s = c->samples;
    if (c->loopable) {
      int largestStep = 0;
      // Samples are promoted to int before the subtraction, so even a step from -32768 to 32767 is
      // measured correctly.
      for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
      // The step from the last sample back to the first is no larger than the clip's own steps.
      EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << name;
    } else {
      // 200 is about 0.6% of full scale, low enough for the sound to stop without an audible
      // click.
      EXPECT_LT(std::abs(static_cast<int>(s.back())), 200) << name;
    }
  }
}

// The missing name is asked for twice and must be logged once, so a caller that asks repeatedly
// does not flood the log. The log memory is shared, hence the clearing first.
TEST_F(ClipTest, UnknownClipIsNullWithOneLogLine) {
  log::clearMemory();
  EXPECT_EQ(library.get("music_opera"), nullptr);
  EXPECT_EQ(library.get("music_opera"), nullptr);
  EXPECT_EQ(log::lineCount(), 1u);
  EXPECT_DOUBLE_EQ(ClipLibrary::length("music_opera"), 0.0);
}

TEST(EngineResampler, PitchRisesWithTheRevs) {
  ClipLibrary library;
  const PcmClip* hum = library.get("engine");
  ASSERT_NE(hum, nullptr);
  EXPECT_FLOAT_EQ(EngineResampler::rateForRevs(0), EngineResampler::kIdleRate);
  EXPECT_FLOAT_EQ(EngineResampler::rateForRevs(1), EngineResampler::kFullRate);
  // Revs outside 0..1 are clamped: 7 gives the full rate and -1 the idle rate.
  EXPECT_FLOAT_EQ(EngineResampler::rateForRevs(7), EngineResampler::kFullRate);
  EXPECT_FLOAT_EQ(EngineResampler::rateForRevs(-1), EngineResampler::kIdleRate);
  int previous = 0;
  for (float revs : {0.0f, 0.5f, 1.0f}) {
    EngineResampler r;
    r.setClip(hum);
    // Two values per frame: 4096 frames to settle, then 44100 frames, which is one second at the
    // output rate.
    std::vector<std::int16_t> warm(2 * 4096), out(2 * 44100);
    const float rate = EngineResampler::rateForRevs(revs);
    r.fill(warm.data(), 4096, 44100, rate);  // settle at the speed first
    r.fill(out.data(), 44100, 44100, rate);
    const int crossings = zeroCrossings(out.data(), 44100);
    // Each step must raise the count by more than a fifth: after 100 crossings the next speed
    // needs over 120. The first speed is compared with 0, so it only has to make some sound.
    EXPECT_GT(crossings, previous * 1.2) << "revs " << revs;
    previous = crossings;
    EXPECT_EQ(out[0], out[1]) << "both channels carry the hum";
  }
}

TEST(EngineResampler, SilentWithoutAClip) {
  EngineResampler r;
  // Filled with 123 so that the zeros below prove fill wrote silence over all 32 stereo frames
  // rather than leaving the buffer alone.
  std::vector<std::int16_t> out(64, 123);
  r.fill(out.data(), 32, 44100, 1.0f);
  for (auto v : out) EXPECT_EQ(v, 0);
}

// The device's SDL audio driver is chosen by SDL_AUDIODRIVER; each test sets it before opening.
class AudioDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::setEcho(false); }
  void TearDown() override {
    // The device is closed before the driver choice is withdrawn; the variable belongs to the
    // whole process and would otherwise carry over into later tests.
    device.close();
    unsetenv("SDL_AUDIODRIVER");
  }
  ClipLibrary library;
  // Declared after the library so that it is destroyed first, while the clips it was given still
  // exist.
  AudioDevice device;
};

TEST_F(AudioDeviceTest, WithoutADeviceEverythingIsSilentButTracked) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  log::clearMemory();
  EXPECT_FALSE(device.open());
  EXPECT_FALSE(device.hasDevice());
  EXPECT_TRUE(log::contains("no sound device"));
  EXPECT_FALSE(device.open()) << "trying again still fails quietly";
  // One line for two failed opens: only the first failure is reported.
  EXPECT_EQ(log::lineCount(), 1u);

  const PcmClip* click = library.get("click");
  const PcmClip* music = library.get("music_menu");
  const VoiceId a = device.createVoice(), b = device.createVoice();
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a == b);
  device.play(a, click, 0.5f, false);
  device.play(b, music, 1.7f, true);
  EXPECT_TRUE(device.isPlaying(a));
  EXPECT_FLOAT_EQ(device.volume(a), 0.5f);
  EXPECT_FLOAT_EQ(device.volume(b), 1.0f) << "volume is clamped to 0..1";
  // Without a device, update alone moves time forward. The click stands at half its length here
  // and at one and a half after the next call, so it has ended by then.
  device.update(click->lengthSeconds() * 0.5);
  EXPECT_TRUE(device.isPlaying(a));
  device.update(click->lengthSeconds());
  EXPECT_FALSE(device.isPlaying(a)) << "a one-time clip ends after its length";
  device.update(music->lengthSeconds() * 2.5);
  EXPECT_TRUE(device.isPlaying(b)) << "a looping clip goes on";
  // The position wraps at the clip's length. If the click lasted 0.1 s and the music 4 s, 0.15 +
  // 10 = 10.15 s would have passed, giving 2.15 s.
  EXPECT_NEAR(device.position(b), std::fmod(click->lengthSeconds() * 1.5 + music->lengthSeconds() * 2.5, music->lengthSeconds()), 1e-6);
  device.stop(b);
  EXPECT_FALSE(device.isPlaying(b));
  device.play(b, nullptr);
  EXPECT_FALSE(device.isPlaying(b));

  device.playOneShot(library.get("crash"));
  device.playOneShot(library.get("checkpoint"));
  EXPECT_EQ(device.oneShotsPlaying(), 2);
  // Ends the checkpoint sound only, which relies on the crash being longer by more than 0.01 s.
  // The further second below must then outlast the rest of the crash; new clip lengths have to
  // keep both true.
  device.update(ClipLibrary::length("checkpoint") + 0.01);
  EXPECT_EQ(device.oneShotsPlaying(), 1);
  device.update(1.0);
  EXPECT_EQ(device.oneShotsPlaying(), 0);

  device.startEngine(library.get("engine"), 0.8f);
  EXPECT_TRUE(device.enginePlaying());
  device.setEngineRevs(0.5f);
  EXPECT_FLOAT_EQ(device.enginePitch(), EngineResampler::rateForRevs(0.5f));
  device.setEngineRevs(3.0f);
  EXPECT_FLOAT_EQ(device.engineRevs(), 1.0f);
  device.setEngineVolume(-2);
  EXPECT_FLOAT_EQ(device.engineVolume(), 0.0f);
  device.stopEngine();
  EXPECT_FALSE(device.enginePlaying());
}

// Voice ids are reused: after destroyVoice the next createVoice returns an equal id. Whoever keeps
// an old id would then be addressing the new voice, so it must be dropped on destruction.
TEST_F(AudioDeviceTest, DestroyedAndUnknownVoicesAreQuietNoOps) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  device.open();
  const VoiceId v = device.createVoice();
  device.play(v, library.get("click"));
  device.destroyVoice(v);
  EXPECT_FALSE(device.isPlaying(v));
  device.play(VoiceId{9999}, library.get("click"));
  EXPECT_FALSE(device.isPlaying(VoiceId{9999}));
  EXPECT_EQ(device.clip(VoiceId{}), nullptr);
  // The freed voice is handed out again, fresh.
  const VoiceId again = device.createVoice();
  EXPECT_EQ(again, v);
  // The click played on the first voice must not carry over to its successor.
  EXPECT_EQ(device.clip(again), nullptr);
}

TEST_F(AudioDeviceTest, DummyDriverPlaysAndStops) {
  // SDL's dummy driver opens like a real device but discards the sound, so this path runs on
  // machines without audio hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(device.open());
  EXPECT_TRUE(device.hasDevice());
  const VoiceId v = device.createVoice();
  // Looped, so isPlaying does not depend on how much time passes before the check.
  device.play(v, library.get("music_drive"), 0.7f, true);
  EXPECT_TRUE(device.isPlaying(v));
  EXPECT_FLOAT_EQ(device.volume(v), 0.7f);
  device.startEngine(library.get("engine"));
  device.setEngineRevs(0.9f);
  EXPECT_TRUE(device.enginePlaying());
  device.playOneShot(library.get("click"));
  device.stop(v);
  EXPECT_FALSE(device.isPlaying(v));
  device.stopEngine();
  EXPECT_FALSE(device.enginePlaying());
}

}  // namespace
}  // namespace bd
