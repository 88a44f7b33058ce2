// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/model/audio_model.h"

#include "platform/core/installed.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace bd {
namespace {
// State shared by all sources; numbers start at 1, so the `m_voice > 0` tests mean a number has
// been taken.
struct Voices {
  AudioBackend* backend = nullptr;  // the mixer the app set, if any
  int next = 1;                     // the voice number the next source takes
};
Installed<Voices> g_voices;  // made by the engine
}  // namespace

EnginePart AudioSource::enginePart() { return g_voices.make(); }

void AudioSource::setBackend(AudioBackend* backend) { g_voices->backend = backend; }
AudioBackend* AudioSource::backend() { return g_voices->backend; }

void AudioSource::setVolume(float v) {
  // Only NaN differs from itself, and it becomes 0 here. The value is stored even when nothing
  // plays, and Play() hands it to the backend later.
  m_volume = std::clamp(v == v ? v : 0.0f, 0.0f, 1.0f);
  if (g_voices->backend && m_voice > 0 && m_playing) g_voices->backend->setVolume(m_voice, m_volume);
}

void AudioSource::setPitch(float p) {
  m_pitch = std::clamp(p == p ? p : 1.0f, 0.05f, 4.0f);
  if (g_voices->backend && m_voice > 0 && m_playing) g_voices->backend->setPitch(m_voice, m_pitch);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> c) {
  // Setting the same clip again leaves it playing; a different one stops the old sound first.
  if (c == clip) return;
  Stop();
  clip = std::move(c);
}

void AudioSource::Play() {
  if (!clip) return;
  // The number is taken on the first Play() and reused on later ones, so a replay addresses the
  // same backend voice.
  if (m_voice < 0) m_voice = g_voices->next++;
  m_playing = true;
  m_startedAt = Runtime::get().realTime();
  if (g_voices->backend) g_voices->backend->play(m_voice, *clip, m_volume, loop, m_pitch);
}

void AudioSource::Stop() {
  // m_playing stays true after a non-looping clip has run out, so the backend is still told to
  // stop then; a second Stop() sends nothing.
  if (m_playing && g_voices->backend && m_voice > 0) g_voices->backend->stop(m_voice);
  m_playing = false;
}

bool AudioSource::isPlaying() const {
  if (!m_playing || !clip) return false;
  if (loop) return true;
  // Judged by the clock rather than the backend, so it also works without one: a 2 s clip started
  // at 10 s counts as playing until 12 s.
  return Runtime::get().realTime() - m_startedAt < clip->length;
}

float AudioSource::time() const {
  if (!isPlaying()) return 0.0f;
  const double t = Runtime::get().realTime() - m_startedAt;
  // A looping 8 s clip started 19 s ago is at 3 s. The length test avoids fmod by zero, which
  // gives NaN.
  return loop && clip->length > 0 ? static_cast<float>(std::fmod(t, clip->length)) : static_cast<float>(t);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c) return;
  // Counted and named even when no backend is there to play it.
  ++m_oneShots;
  m_lastOneShot = c->name;
  // Clamped after multiplying: volume 0.5 with scale 3 plays at 1.
  if (g_voices->backend) g_voices->backend->playOneShot(*c, std::clamp(m_volume * volumeScale, 0.0f, 1.0f));
}

void AudioSource::onCreate() {
  if (playOnAwake) Play();
}

void AudioSource::onDeactivate() { Stop(); }

void AudioSource::onDestroy() { Stop(); }

void AudioSource::describe(TypeBuilder<AudioSource>& t) {
  t.field("clip", &AudioSource::clip)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
      .property("isPlaying", &AudioSource::isPlaying)
      .op("Play", &AudioSource::Play)
      .op("Stop", &AudioSource::Stop);
}

void registerAudioModel(std::function<float(const std::string& name)> clipLength) {
  Registry::get().add<AudioSource>("AudioSource");
  // The factory holds its own copy of clipLength, as it is called after this function returns.
  Assets<AudioClip>::setFactory([clipLength](const std::string& n) -> std::shared_ptr<AudioClip> {
    const float len = clipLength ? clipLength(n) : -1.0f;
    // A missing function (-1) and a length of 0 both give a null clip, which Play() ignores.
    return len > 0 ? std::make_shared<AudioClip>(n, len) : nullptr;
  });
}

}  // namespace bd
