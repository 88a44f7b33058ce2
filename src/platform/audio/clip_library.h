#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's clips by name, synthesised the first time each is asked for and kept for the run.
// A tune takes tens of milliseconds to make, so the game may have them made on a worker thread
// ahead of need: a clip asked for while the worker makes it waits for it rather than being made
// twice, and one the worker has not reached yet is made at once by whoever asks.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bd {

class ClipLibrary {
 public:
  ClipLibrary() = default;
  ~ClipLibrary();
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  // Null (and one log line per name) for a clip the game does not have.
  const PcmClip* get(std::string_view name);
  // Makes these clips on a worker thread, in order (once; later calls do nothing).
  void prepareInBackground(std::vector<std::string> names);
  bool has(std::string_view name) const;
  // Length in seconds without synthesising the clip; 0 for an unknown name.
  static double length(std::string_view name);
  static std::vector<std::string> names();

 private:
  std::mutex m_mutex;  // the maps, for the worker and the game's thread
  std::condition_variable m_made;
  std::map<std::string, std::unique_ptr<PcmClip>, std::less<>> m_clips;
  std::map<std::string, bool, std::less<>> m_reported;
  std::set<std::string, std::less<>> m_making;
  std::thread m_worker;
  std::atomic<bool> m_stop{false};
};

}  // namespace bd
