#include "platform/audio/clip_library.h"

#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"

namespace bd {

const PcmClip* ClipLibrary::get(std::string_view name) {
  if (auto it = m_clips.find(name); it != m_clips.end()) return it->second.get();
  auto clip = std::make_unique<PcmClip>();
  if (!synth::make(name, *clip)) {
    if (m_reported.emplace(std::string(name), true).second) log::warn("no sound clip named \"" + std::string(name) + "\"");
    return nullptr;
  }
  const PcmClip* p = clip.get();
  m_clips.emplace(std::string(name), std::move(clip));
  return p;
}

bool ClipLibrary::has(std::string_view name) const { return synth::info(name) != nullptr; }

double ClipLibrary::length(std::string_view name) {
  const synth::ClipInfo* i = synth::info(name);
  return i ? i->seconds : 0.0;
}

std::vector<std::string> ClipLibrary::names() {
  std::vector<std::string> out;
  for (const auto& c : synth::clips()) out.push_back(c.name);
  return out;
}

}  // namespace bd
