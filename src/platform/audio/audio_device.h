#pragma once
// SPDX-License-Identifier: Apache-2.0
// Sound output over SDL2_mixer: voices (one per audio source) that play a clip at a volume, once
// or looping; fire-and-forget one-shots; and the engine voice whose pitch follows the revs.
// Without a sound device (as on a build server) open() returns false with one log line and every
// call afterwards still works: nothing is heard, but the play state is tracked through update(),
// so the headless game sees the same clip lengths and "is playing" answers.
#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/engine_voice.h"

struct Mix_Chunk;

namespace bd {

struct VoiceId {
  std::uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(VoiceId, VoiceId) = default;
};

struct AudioOptions {
  int frequency = 44100;   // output samples per second
  int bufferFrames = 1024;
  int voices = 48;         // voices playing at once; one-shots use 16 channels of their own
};

class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool open(const AudioOptions& options = {});
  void close();
  bool hasDevice() const { return m_device; }

  // Clips are read in place: they must outlive their use here (the ClipLibrary keeps them).
  VoiceId createVoice();
  void destroyVoice(VoiceId voice);
  // Starts `clip` from its beginning; volume 0..1 (clamped). A null clip stops the voice.
  void play(VoiceId voice, const PcmClip* clip, float volume = 1.0f, bool loop = false);
  void stop(VoiceId voice);
  bool isPlaying(VoiceId voice) const;
  void setVolume(VoiceId voice, float volume);
  float volume(VoiceId voice) const;
  const PcmClip* clip(VoiceId voice) const;
  // Seconds into the clip, as tracked by update().
  double position(VoiceId voice) const;

  void playOneShot(const PcmClip* clip, float volume = 1.0f);
  int oneShotsPlaying() const;

  void startEngine(const PcmClip* clip, float volume = 1.0f);
  void stopEngine();
  bool enginePlaying() const { return m_engineOn; }
  // 0 = idle, 1 = full revs (clamped); the hum's speed follows (EngineResampler::rateForRevs).
  void setEngineRevs(float revs);
  float engineRevs() const { return m_revs.load(); }
  void setEngineVolume(float volume);
  float engineVolume() const { return m_engineVolume; }
  float enginePitch() const { return EngineResampler::rateForRevs(m_revs.load()); }

  // Holds every voice, one-shot and the engine where they are (true), or lets them go on from
  // there (false). While held, update() moves nothing on.
  void setPaused(bool paused);
  bool paused() const { return m_paused; }

  // Advances the tracked play state by `seconds` of real time; call once a frame.
  void update(double seconds);

 private:
  struct Voice {
    bool live = false;
    const PcmClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    bool playing = false;
    double position = 0;
  };
  struct Chunk {
    std::vector<std::int16_t> stereo;
    Mix_Chunk* chunk = nullptr;
  };
  Voice* voice(VoiceId id);
  const Voice* voice(VoiceId id) const;
  int channelOf(VoiceId id) const { return static_cast<int>(id.value); }  // channel 0 is the engine
  Mix_Chunk* chunkFor(const PcmClip* clip);
  static void engineEffect(int channel, void* stream, int length, void* self);

  bool m_device = false;
  bool m_ownsAudio = false;
  AudioOptions m_options;
  int m_outputRate = 44100;
  std::vector<Voice> m_voices;
  std::vector<double> m_oneShots;  // seconds left of each one-shot
  std::map<const PcmClip*, Chunk> m_chunks;
  Chunk m_silence;
  EngineResampler m_engine;
  std::atomic<float> m_revs{0};
  float m_engineVolume = 1;
  bool m_engineOn = false;
  bool m_reported = false;
  bool m_paused = false;
};

}  // namespace bd
