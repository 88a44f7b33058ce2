#pragma once
// SPDX-License-Identifier: Apache-2.0
// The sound of the game: the audio model's backend on the output device. Each audio source's
// voice plays its clip (synthesised by name by the clip library) at its volume, once or looping;
// one-shots play on their own; the engine clip goes to the device's engine voice, whose hum
// follows the source's pitch. Without a sound device the game runs silently (the device says so
// in one log line) and the play state is still tracked.
#include <map>
#include <string>

#include "platform/audio/audio_device.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/model/audio_model.h"

namespace bd {

class GameAudio : public AudioBackend {
 public:
  // The clip that plays on the engine voice.
  static constexpr const char* kEngineClip = "engine";

  GameAudio() = default;
  ~GameAudio() override;
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // Opens the output device; false when there is none (the game stays silent).
  bool open(const AudioOptions& options = {});
  void close();
  // Becomes (or stops being) the audio sources' backend.
  void install();
  void uninstall();
  // Advances the tracked play state by `seconds` of real time and frees voices that finished.
  void update(double seconds);

  void play(int voice, const AudioClip& clip, float volume, bool loop, float pitch) override;
  void stop(int voice) override;
  void setVolume(int voice, float volume) override;
  void setPitch(int voice, float pitch) override;
  void playOneShot(const AudioClip& clip, float volume) override;
  void setPaused(bool paused) override { m_device.setPaused(paused); }

  // The engine's revs (0..1) for a source's pitch, so the hum plays at that speed.
  static float revsForPitch(float pitch);

  AudioDevice& device() { return m_device; }
  const AudioDevice& device() const { return m_device; }
  // The device voice of a model voice; none when it is not playing on one.
  VoiceId voiceOf(int voice) const;
  int engineVoice() const { return m_engineVoice; }
  std::size_t voicesInUse() const { return m_voices.size(); }

 private:
  AudioDevice m_device;
  ClipLibrary m_clips;
  std::map<int, VoiceId> m_voices;  // model voice -> device voice
  int m_engineVoice = -1;           // the model voice on the engine voice, or -1
  bool m_installed = false;
};

}  // namespace bd
