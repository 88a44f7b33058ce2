// SPDX-License-Identifier: Apache-2.0
#include "platform/audio/clip_library.h"

#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"

namespace bd {

// The worker looks at the flag only between clips, so the join may wait for the one being made.
// Joining here, before the members are destroyed, keeps the worker off dead maps.
ClipLibrary::~ClipLibrary() {
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

void ClipLibrary::prepareInBackground(std::vector<std::string> names) {
  // A worker that has finished its list stays joinable until the destructor joins it, so a second
  // list is ignored even then.
  if (m_worker.joinable()) return;
  m_worker = std::thread([this, names = std::move(names)] {
    for (const std::string& n : names) {
      if (m_stop) return;
      get(n);
    }
  });
}

const PcmClip* ClipLibrary::get(std::string_view name) {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    // Checked again after every wake-up, because the notification may have been for another name.
    if (auto it = m_clips.find(name); it != m_clips.end()) return it->second.get();
    if (m_reported.count(name)) return nullptr;
    if (!m_making.count(name)) break;
    m_made.wait(lock);  // the other thread is making this one: it is ready soon
  }
  // Made outside the lock, so asking for one clip never waits for the making of another.
  const std::string key(name);
  // Marked before the lock is released, so a second caller waits instead of making the same clip.
  m_making.insert(key);
  lock.unlock();
  auto clip = std::make_unique<PcmClip>();
  const bool known = synth::make(name, *clip);
  lock.lock();
  m_making.erase(key);
  const PcmClip* p = nullptr;
  if (known) {
    // Moving the unique_ptr into the map leaves the clip at this address.
    p = clip.get();
    m_clips.emplace(key, std::move(clip));
  } else {
    m_reported.emplace(key, true);
    log::warn("no sound clip named \"" + key + "\"");
  }
  m_made.notify_all();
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
