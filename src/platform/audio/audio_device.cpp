// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/audio_device.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace bd {

namespace {

// Plays PCM clips through SDL_mixer on three groups of channels: one for the engine, one per
// voice, and a shared pool for one-shots. Clips are converted once to the device's format and
// cached, while the engine sound is resampled live in a channel effect. The state of voices and
// one-shots is kept here as well as in the mixer, and update() advances it with the caller's
// clock, so playback can be tracked without a device. Call open() before expecting sound and
// update() regularly; close() releases what open() acquired.
constexpr int kEngineChannel = 0;
constexpr int kOneShotChannels = 16;

// Maps 0 to 1 onto the mixer's integer scale, so 0.5 becomes 64 of 128. Callers pass values that
// went through clampVolume, which turns NaN into 0 before the rounding.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

}  // namespace

AudioDevice::~AudioDevice() { close(); }

bool AudioDevice::open(const AudioOptions& options) {
  if (m_device) return true;
  m_options = options;
  m_options.voices = std::clamp(options.voices, 1, 256);
  // Done before the device is tried, so voices exist even when opening fails. It also discards
  // voices created earlier, whose ids no longer resolve.
  m_voices.assign(static_cast<std::size_t>(m_options.voices), Voice{});
  // Shared failure exit: warns only the first time, and shuts the audio subsystem down only if
  // this object started it.
  auto fail = [this](const std::string& why) {
    if (!m_reported) log::warn("no sound device, playing silently: " + why);
    m_reported = true;
    if (m_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_ownsAudio = false;
    return false;
  };
  // Another part of the program may already have started SDL audio; m_ownsAudio records whether
  // shutting it down is this object's job.
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(SDL_GetError());
    m_ownsAudio = true;
  }
  // No format changes allowed: SDL converts, and the mixer always works in 16-bit stereo.
  if (Mix_OpenAudioDevice(options.frequency, AUDIO_S16SYS, 2, options.bufferFrames, nullptr, 0) != 0) {
    return fail(Mix_GetError());
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  // Clips and the engine are resampled to the rate the mixer reports, which is not assumed to
  // equal the requested one.
  m_outputRate = freq > 0 ? freq : options.frequency;
  // With 32 voices this makes 1 + 32 + 16 = 49 channels.
  Mix_AllocateChannels(1 + m_options.voices + kOneShotChannels);
  // Channels 0 .. voices are taken by the engine and the voices; one-shots use the rest.
  Mix_ReserveChannels(1 + m_options.voices);
  m_silence.stereo.assign(4096 * 2, 0);
  m_silence.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m_silence.stereo.data()),
                                      static_cast<Uint32>(m_silence.stereo.size() * sizeof(std::int16_t)));
  m_device = true;
  log::info("sound device open at " + std::to_string(m_outputRate) + " Hz");
  return true;
}

void AudioDevice::close() {
  if (m_device) {
    // Playback stops before anything is freed, because the mixing thread reads directly from the
    // sample vectors. Mix_FreeChunk releases only the chunk header here; the vectors release the
    // samples when the map is cleared.
    Mix_HaltChannel(-1);
    Mix_UnregisterAllEffects(kEngineChannel);
    for (auto& [clip, c] : m_chunks) Mix_FreeChunk(c.chunk);
    if (m_silence.chunk) Mix_FreeChunk(m_silence.chunk);
    m_chunks.clear();
    m_silence = Chunk{};
    Mix_CloseAudio();
  }
  if (m_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m_ownsAudio = false;
  m_device = false;
}

Mix_Chunk* AudioDevice::chunkFor(const PcmClip* clip) {
  if (!m_device || !clip || clip->samples.empty()) return nullptr;
  // The cache is keyed by the clip's address, so a clip must stay in place with unchanged samples
  // while the device is open.
  if (auto it = m_chunks.find(clip); it != m_chunks.end()) return it->second.chunk;
  Chunk c;
  // Mono clips at their own rate become stereo at the device's rate (linear resampling).
  const double step = static_cast<double>(clip->sampleRate) / m_outputRate;
  // A 22050 Hz clip on a 44100 Hz device has a step of 0.5, so 100 samples become 200 frames;
  // frame 3 reads at 1.5, halfway between samples 1 and 2.
  const auto frames = static_cast<std::size_t>(std::floor(clip->samples.size() / step));
  c.stereo.resize(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double at = i * step;
    const auto i0 = static_cast<std::size_t>(at);
    // The last sample has no successor and is blended with itself.
    const std::size_t i1 = std::min(i0 + 1, clip->samples.size() - 1);
    const double f = at - static_cast<double>(i0);
    const auto v = static_cast<std::int16_t>(std::lround(clip->samples[i0] * (1 - f) + clip->samples[i1] * f));
    c.stereo[2 * i] = c.stereo[2 * i + 1] = v;
  }
  // The mixer does not copy these samples; the chunk points into the vector, which must live as
  // long as the chunk.
  c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.stereo.data()),
                              static_cast<Uint32>(c.stereo.size() * sizeof(std::int16_t)));
  Mix_Chunk* result = c.chunk;
  m_chunks.emplace(clip, std::move(c));  // moving the vector keeps its buffer where the chunk points
  return result;
}

VoiceId AudioDevice::createVoice() {
  // Lets voices be created before open() has run.
  if (m_voices.empty()) m_voices.assign(static_cast<std::size_t>(std::clamp(m_options.voices, 1, 256)), Voice{});
  for (std::size_t i = 0; i < m_voices.size(); ++i) {
    if (!m_voices[i].live) {
      m_voices[i] = Voice{};
      m_voices[i].live = true;
      // Ids are the slot index plus one, which leaves 0 for no voice. Slots are reused, so an id
      // must not be kept after destroyVoice.
      return VoiceId{static_cast<std::uint32_t>(i + 1)};
    }
  }
  log::warn("too many sound voices at once; this one stays silent");
  return {};
}

AudioDevice::Voice* AudioDevice::voice(VoiceId id) {
  // Gives null for an empty id, one out of range or a destroyed voice; the public methods rely on
  // this to ignore such ids.
  if (!id || id.value > m_voices.size() || !m_voices[id.value - 1].live) return nullptr;
  return &m_voices[id.value - 1];
}

const AudioDevice::Voice* AudioDevice::voice(VoiceId id) const {
  if (!id || id.value > m_voices.size() || !m_voices[id.value - 1].live) return nullptr;
  return &m_voices[id.value - 1];
}

void AudioDevice::destroyVoice(VoiceId id) {
  if (Voice* v = voice(id)) {
    // Must come before the slot is cleared, since stop() finds only live voices.
    stop(id);
    *v = Voice{};
  }
}

void AudioDevice::play(VoiceId id, const PcmClip* clip, float volume, bool loop) {
  Voice* v = voice(id);
  if (!v) return;
  // With nothing to play, the voice falls silent but still remembers the clip it was given; volume
  // and loop stay as they were.
  if (!clip || clip->samples.empty()) {
    stop(id);
    v->clip = clip;
    return;
  }
  v->clip = clip;
  v->volume = clampVolume(volume);
  v->loop = loop;
  v->playing = true;
  v->position = 0;
  if (Mix_Chunk* c = chunkFor(clip)) {
    Mix_Volume(channelOf(id), mixVolume(v->volume));
    // SDL_mixer counts repeats: -1 loops without end, 0 plays once.
    Mix_PlayChannel(channelOf(id), c, loop ? -1 : 0);
    if (m_paused) Mix_Pause(channelOf(id));  // a sound started while held waits with the rest
  }
}

void AudioDevice::stop(VoiceId id) {
  Voice* v = voice(id);
  if (!v) return;
  v->playing = false;
  v->position = 0;
  if (m_device) Mix_HaltChannel(channelOf(id));
}

bool AudioDevice::isPlaying(VoiceId id) const {
  const Voice* v = voice(id);
  if (!v) return false;
  // Both must agree: the flag is ended by the clock in update(), the channel by the mixer. Without
  // a device the flag alone decides.
  if (m_device) return v->playing && Mix_Playing(channelOf(id)) != 0;
  return v->playing;
}

void AudioDevice::setVolume(VoiceId id, float volume) {
  Voice* v = voice(id);
  if (!v) return;
  v->volume = clampVolume(volume);
  if (m_device) Mix_Volume(channelOf(id), mixVolume(v->volume));
}

float AudioDevice::volume(VoiceId id) const {
  const Voice* v = voice(id);
  return v ? v->volume : 0.0f;
}

const PcmClip* AudioDevice::clip(VoiceId id) const {
  const Voice* v = voice(id);
  return v ? v->clip : nullptr;
}

double AudioDevice::position(VoiceId id) const {
  const Voice* v = voice(id);
  return v ? v->position : 0.0;
}

void AudioDevice::playOneShot(const PcmClip* clip, float volume) {
  if (!clip || clip->samples.empty()) return;
  // Recorded before a channel is sought, so the count also covers one-shots that are not heard,
  // whether for lack of a device or of a free channel.
  m_oneShots.push_back(clip->lengthSeconds());
  Mix_Chunk* c = chunkFor(clip);
  if (!c) return;
  // The volume goes on a free channel before the sound does: set after it, the mixing thread could
  // play the start of the sound at whatever volume the channel had last.
  const int first = 1 + m_options.voices, count = Mix_AllocateChannels(-1);
  for (int channel = first; channel < count; ++channel) {
    if (Mix_Playing(channel)) continue;
    Mix_Volume(channel, mixVolume(clampVolume(volume)));
    Mix_PlayChannel(channel, c, 0);
    if (m_paused) Mix_Pause(channel);
    return;
  }
}

int AudioDevice::oneShotsPlaying() const { return static_cast<int>(m_oneShots.size()); }

void AudioDevice::engineEffect(int, void* stream, int length, void* self) {
  auto* d = static_cast<AudioDevice*>(self);
  // Runs on the mixing thread, which is why the revs are read with an atomic load. The length is
  // in bytes, and a 16-bit stereo frame takes 4, so 4096 bytes are 1024 frames.
  d->m_engine.fill(static_cast<std::int16_t*>(stream), length / 4, d->m_outputRate,
                   EngineResampler::rateForRevs(d->m_revs.load()));
}

void AudioDevice::startEngine(const PcmClip* clip, float volume) {
  stopEngine();
  if (!clip || clip->samples.empty()) return;
  m_engineVolume = clampVolume(volume);
  m_engineOn = true;
  if (!m_device) {
    // The clip is set even in silence, so the engine state is the same with or without a device.
    m_engine.setClip(clip);
    return;
  }
  // The engine channel plays silence in a loop; its effect writes the resampled hum over it.
  Mix_HaltChannel(kEngineChannel);
  m_engine.setClip(clip);
  Mix_UnregisterAllEffects(kEngineChannel);
  Mix_RegisterEffect(kEngineChannel, &AudioDevice::engineEffect, nullptr, this);
  Mix_Volume(kEngineChannel, mixVolume(m_engineVolume));
  Mix_PlayChannel(kEngineChannel, m_silence.chunk, -1);
  if (m_paused) Mix_Pause(kEngineChannel);
}

void AudioDevice::stopEngine() {
  if (m_device) {
    // The channel is halted and its effect removed before the clip is taken away below, so the
    // effect is not still reading it.
    Mix_HaltChannel(kEngineChannel);
    Mix_UnregisterAllEffects(kEngineChannel);
  }
  m_engineOn = false;
  m_engine.setClip(nullptr);
}

void AudioDevice::setEngineRevs(float revs) {
  m_revs.store(std::isfinite(revs) ? std::clamp(revs, 0.0f, 1.0f) : 0.0f);
}

void AudioDevice::setEngineVolume(float volume) {
  m_engineVolume = clampVolume(volume);
  // With the engine off the value is only stored, and the next startEngine replaces it with its
  // own volume.
  if (m_device && m_engineOn) Mix_Volume(kEngineChannel, mixVolume(m_engineVolume));
}

void AudioDevice::setPaused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  // The flag is kept even without a device, because update() uses it to hold the clock.
  if (!m_device) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void AudioDevice::update(double seconds) {
  // The negated comparison also rejects NaN. While paused, positions and one-shot times stand
  // still along with the channels.
  if (!(seconds > 0) || m_paused) return;
  for (Voice& v : m_voices) {
    if (!v.live || !v.playing || !v.clip) continue;
    const double length = v.clip->lengthSeconds();
    v.position += seconds;
    if (v.loop && length > 0) {
      // Keeps the remainder past the end: in a 2 second loop, 1.5 plus 1 gives 0.5.
      v.position = std::fmod(v.position, length);
    } else if (v.position >= length) {
      // A finished sound rests at its full length rather than at 0, which is where stop() puts it.
      v.position = length;
      v.playing = false;
    }
  }
  // Each entry is the seconds a one-shot has left, and it is dropped once none remain.
  for (double& left : m_oneShots) left -= seconds;
  std::erase_if(m_oneShots, [](double left) { return left <= 0; });
}

}  // namespace bd
