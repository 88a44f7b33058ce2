#pragma once
// SPDX-License-Identifier: Apache-2.0
// The audio model: clips as named assets, and audio sources that play them with a volume, a loop
// flag and one-shots. The model keeps the playing state itself (a clip plays for its length in real
// time unless it loops), so headless runs see the same state as a run with sound; a backend, when
// one is set, makes the sound.
#include "platform/core/asset_registry.h"
#include "platform/core/registry.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

class EnginePart;

class AudioClip {
 public:
  static constexpr const char* kAssetKind = "audio clip";
  AudioClip(std::string n, float len) : name(std::move(n)), length(len) {}
  std::string name;
  float length;  // seconds
};

class AudioSource;

// What makes the sound. Voices are numbered by the model.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void play(int voice, const AudioClip& clip, float volume, bool loop, float pitch) = 0;
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void setPitch(int voice, float pitch) = 0;
  virtual void playOneShot(const AudioClip& clip, float volume) = 0;
  // Holds every sound of the game where it is (true) or lets it go on (false): the app pauses
  // the game's sound while a full-screen advert is in front of it.
  virtual void setPaused(bool) {}
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;

  float volume() const { return m_volume; }
  void setVolume(float v);  // clamped to 0..1
  float pitch() const { return m_pitch; }
  void setPitch(float p);
  void setClip(std::shared_ptr<AudioClip> c);
  void Play();
  void Stop();
  bool isPlaying() const;
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
  // Seconds since the clip started (real time), 0 when stopped.
  float time() const;
  int oneShotsPlayed() const { return m_oneShots; }
  const std::string& lastOneShot() const { return m_lastOneShot; }

  void onCreate() override;
  void onDeactivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<AudioSource>& t);

  // The mixer link and the voice numbers, made by the engine.
  static EnginePart enginePart();
  static void setBackend(AudioBackend* backend);
  static AudioBackend* backend();

 private:
  float m_volume = 1.0f;
  float m_pitch = 1.0f;
  bool m_playing = false;
  double m_startedAt = 0.0;
  int m_voice = -1;
  int m_oneShots = 0;
  std::string m_lastOneShot;
};

// Registers the audio model's types; `clipLength` gives the length of each named clip the game can
// ask for (null names are unknown).
void registerAudioModel(std::function<float(const std::string& name)> clipLength);

}  // namespace bd
