// SPDX-License-Identifier: Apache-2.0
// The audio model's backend on the output device, without a sound device (the device tracks what
// would be heard): voices, the engine voice and its pitch, one-shots and freeing finished voices.
#include "window_fixture.h"

#include <cstdlib>

#include "platform/audio/engine_voice.h"
#include "platform/audio/game/game_audio.h"

namespace bd {
namespace {

// Plays scene audio sources through the game's audio backend and reads the result from its output
// device, which keeps track of voices even when no sound comes out. The fixture installs the
// backend, loads these four sources and uninstalls it afterwards. A source's calls reach whichever
// backend is installed, and the backend sends them to an ordinary voice, the single engine voice
// or a one-shot. Time moves only when a test calls update, so clips end at a known point.
const char* kSources = R"({"objects": [
  {"name": "Music", "behaviours": [{"type": "AudioSource", "fields": {"clip": "music_menu", "loop": true}}]},
  {"name": "Bus", "behaviours": [{"type": "AudioSource", "fields": {"clip": "engine", "loop": true}}]},
  {"name": "Other Bus", "behaviours": [{"type": "AudioSource", "fields": {"clip": "engine", "loop": true}}]},
  {"name": "Button", "behaviours": [{"type": "AudioSource", "fields": {"clip": "click"}}]}
]})";

class GameAudioTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    audio.install();  // never opened: silent, as on a machine without sound
    loadScene(kSources, "Sources");
  }
  void TearDown() override {
    // The backend is a member of the fixture, so it has to be detached before the fixture is
    // destroyed, or the sources could call into a dead object.
    audio.uninstall();
    WindowTest::TearDown();
  }
  static AudioSource& source(const char* name) { return *findObject(name)->getBehaviour<AudioSource>(); }
  GameAudio audio;
};

TEST_F(GameAudioTest, ASourcePlaysAndStopsOnItsOwnVoice) {
  AudioSource& music = source("Music");
  music.setVolume(0.4f);
  music.Play();
  ASSERT_EQ(audio.voicesInUse(), 1u);
  const AudioDevice& d = audio.device();
  VoiceId v;
  // The test does not know which number the model gave this voice, so it tries them in turn until
  // one maps to a device voice. Exactly one voice is in use, so the first hit is the music's.
  for (int voice = 1; voice < 100 && !v; ++voice) v = audio.voiceOf(voice);
  ASSERT_TRUE(v);
  EXPECT_TRUE(d.isPlaying(v));
  ASSERT_NE(d.clip(v), nullptr);
  EXPECT_EQ(d.clip(v)->name, "music_menu");
  EXPECT_FLOAT_EQ(d.volume(v), 0.4f);
  music.setVolume(0.9f);
  EXPECT_FLOAT_EQ(d.volume(v), 0.9f);
  audio.update(30.0);  // looping: still playing long after its length
  EXPECT_TRUE(d.isPlaying(v));
  music.Stop();
  EXPECT_EQ(audio.voicesInUse(), 0u);
  // The id is kept from before the stop; asking the device about a voice that has ended is allowed
  // and answers false.
  EXPECT_FALSE(d.isPlaying(v));
}

TEST_F(GameAudioTest, TheEngineClipHumsOnTheEngineVoiceAtTheSourcesPitch) {
  AudioSource& bus = source("Bus");
  bus.setVolume(0.5f);
  bus.setPitch(1.35f);
  bus.Play();
  const AudioDevice& d = audio.device();
  EXPECT_TRUE(d.enginePlaying());
  EXPECT_EQ(audio.voicesInUse(), 0u) << "the engine has a voice of its own";
  EXPECT_FLOAT_EQ(d.engineVolume(), 0.5f);
  EXPECT_NEAR(d.enginePitch(), 1.35f, 1e-5f) << "the hum plays at the source's pitch";
  bus.setPitch(1.8f);
  EXPECT_NEAR(d.enginePitch(), 1.8f, 1e-5f);
  bus.setVolume(0.2f);
  EXPECT_FLOAT_EQ(d.engineVolume(), 0.2f);

  // A second engine while the first hums plays as an ordinary loop.
  source("Other Bus").Play();
  EXPECT_EQ(audio.voicesInUse(), 1u);
  bus.Stop();
  // The other bus is still playing here, but it stays on its ordinary voice and does not move over
  // to the engine voice that has just become free.
  EXPECT_FALSE(d.enginePlaying());
  source("Other Bus").Stop();
  EXPECT_EQ(audio.voicesInUse(), 0u);
}

TEST_F(GameAudioTest, PitchesMapOntoTheEnginesRange) {
  struct Case {
    float pitch, revs;
  };
  const float idle = EngineResampler::kIdleRate, full = EngineResampler::kFullRate;
  // Pitches map linearly from idle to full onto 0..1, so the midpoint gives 0.5. A pitch of 0.1 is
  // held at idle and 9 at full, while NaN counts as idle.
  for (const Case c : {Case{idle, 0}, Case{full, 1}, Case{(idle + full) / 2, 0.5f}, Case{0.1f, 0}, Case{9, 1},
                       Case{NAN, 0}}) {
    EXPECT_NEAR(GameAudio::revsForPitch(c.pitch), c.revs, 1e-5f) << c.pitch;
    // Going to revs and back must return the pitch limited to the engine's range. NaN is replaced
    // before the clamp because std::clamp would hand it straight back.
    EXPECT_NEAR(EngineResampler::rateForRevs(GameAudio::revsForPitch(c.pitch)),
                std::clamp(std::isfinite(c.pitch) ? c.pitch : idle, idle, full), 1e-5f);
  }
}

TEST_F(GameAudioTest, OneShotsAndFinishedClipsLeaveNoVoiceBehind) {
  AudioSource& button = source("Button");
  button.PlayOneShot(button.clip);
  // The device counts one-shots by itself; they take no entry among the voices in use, so a source
  // can also play normally at the same time.
  EXPECT_EQ(audio.device().oneShotsPlaying(), 1);
  EXPECT_EQ(audio.voicesInUse(), 0u);
  button.Play();
  EXPECT_EQ(audio.voicesInUse(), 1u);
  audio.update(0.5);  // longer than the click
  EXPECT_EQ(audio.device().oneShotsPlaying(), 0);
  EXPECT_EQ(audio.voicesInUse(), 0u) << "a clip that ended gives its voice back";
  button.setVolume(0.3f);  // the model may still speak of the voice: harmless
  button.Play();
  EXPECT_EQ(audio.voicesInUse(), 1u);
}

TEST_F(GameAudioTest, AClipTheGameDoesNotHaveStaysSilentWithOneLine) {
  const AudioClip odd("no_such_sound", 1.0f);
  audio.play(77, odd, 1, false, 1);
  // Two plays and a one-shot make three requests for the missing clip, yet the log may name it
  // only once.
  audio.play(77, odd, 1, false, 1);
  audio.playOneShot(odd, 1);
  EXPECT_EQ(audio.voicesInUse(), 0u);
  EXPECT_EQ(audio.device().oneShotsPlaying(), 0);
  std::size_t lines = 0;
  for (const auto& l : log::lines()) lines += l.find("no_such_sound") != std::string::npos;
  EXPECT_EQ(lines, 1u);
}

TEST_F(GameAudioTest, WithoutASoundDeviceTheGameRunsSilentlyWithOneLine) {
  // A driver that does not exist stands for a machine without sound.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  GameAudio silent;
  EXPECT_FALSE(silent.open());
  // The second attempt fails as well but must not log again, which the line count at the end
  // checks.
  EXPECT_FALSE(silent.open());
  // The variable belongs to the whole process, so it is removed before another test can open audio
  // under it.
  unsetenv("SDL_AUDIODRIVER");
  // This backend now takes the sources' calls in place of the fixture's, so the voice is counted
  // here.
  silent.install();
  source("Music").Play();
  EXPECT_TRUE(source("Music").isPlaying());
  EXPECT_EQ(silent.voicesInUse(), 1u);
  silent.uninstall();
  std::size_t lines = 0;
  for (const auto& l : log::lines()) lines += l.find("no sound device") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  // Puts the fixture's backend back, so that TearDown uninstalls one that is in place.
  audio.install();
}

}  // namespace
}  // namespace bd
