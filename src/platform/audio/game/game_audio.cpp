// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/game/game_audio.h"

#include "platform/audio/engine_voice.h"

#include <algorithm>
#include <cmath>

namespace bd {

GameAudio::~GameAudio() {
  uninstall();
  close();
}

bool GameAudio::open(const AudioOptions& options) {
  if (!m_device.open(options)) return false;
  // The tunes take a while to make: the worker has them ready before the level's end needs its
  // tune, rather than the game stopping for them then.
  m_clips.prepareInBackground(ClipLibrary::names());
  return true;
}

void GameAudio::close() {
  m_device.stopEngine();
  for (auto& [voice, id] : m_voices) m_device.destroyVoice(id);
  m_voices.clear();
  m_engineVoice = -1;
  m_device.close();
}

void GameAudio::install() {
  AudioSource::setBackend(this);
  m_installed = true;
}

void GameAudio::uninstall() {
  if (m_installed && AudioSource::backend() == this) AudioSource::setBackend(nullptr);
  m_installed = false;
}

float GameAudio::revsForPitch(float pitch) {
  if (!std::isfinite(pitch)) return 0.0f;
  const float span = EngineResampler::kFullRate - EngineResampler::kIdleRate;
  return std::clamp((pitch - EngineResampler::kIdleRate) / span, 0.0f, 1.0f);
}

VoiceId GameAudio::voiceOf(int voice) const {
  auto it = m_voices.find(voice);
  return it == m_voices.end() ? VoiceId{} : it->second;
}

void GameAudio::play(int voice, const AudioClip& clip, float volume, bool loop, float pitch) {
  const PcmClip* pcm = m_clips.get(clip.name);
  if (!pcm) return;  // reported once by the library
  if (clip.name == kEngineClip && (m_engineVoice < 0 || m_engineVoice == voice)) {
    if (VoiceId id = voiceOf(voice)) {  // it played something else before
      m_device.destroyVoice(id);
      m_voices.erase(voice);
    }
    m_engineVoice = voice;
    m_device.startEngine(pcm, volume);
    m_device.setEngineRevs(revsForPitch(pitch));
    return;
  }
  if (voice == m_engineVoice) {  // the engine's source now plays another clip
    m_device.stopEngine();
    m_engineVoice = -1;
  }
  VoiceId id = voiceOf(voice);
  if (!id) {
    id = m_device.createVoice();
    if (!id) return;  // every voice is busy: this one stays silent (logged by the device)
    m_voices[voice] = id;
  }
  // Ordinary voices play at their own speed; only the engine's hum follows the pitch.
  m_device.play(id, pcm, volume, loop);
}

void GameAudio::stop(int voice) {
  if (voice == m_engineVoice) {
    m_device.stopEngine();
    m_engineVoice = -1;
    return;
  }
  if (VoiceId id = voiceOf(voice)) {
    m_device.destroyVoice(id);
    m_voices.erase(voice);
  }
}

void GameAudio::setVolume(int voice, float volume) {
  if (voice == m_engineVoice) m_device.setEngineVolume(volume);
  else if (VoiceId id = voiceOf(voice)) m_device.setVolume(id, volume);
}

void GameAudio::setPitch(int voice, float pitch) {
  if (voice == m_engineVoice) m_device.setEngineRevs(revsForPitch(pitch));
}

void GameAudio::playOneShot(const AudioClip& clip, float volume) {
  if (const PcmClip* pcm = m_clips.get(clip.name)) m_device.playOneShot(pcm, volume);
}

void GameAudio::update(double seconds) {
  m_device.update(seconds);
  for (auto it = m_voices.begin(); it != m_voices.end();) {
    if (!m_device.isPlaying(it->second)) {
      m_device.destroyVoice(it->second);
      it = m_voices.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bd
