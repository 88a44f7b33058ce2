#pragma once
// The game's clips by name, synthesised the first time each is asked for and kept for the run.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace bd {

class ClipLibrary {
 public:
  // Null (and one log line per name) for a clip the game does not have.
  const PcmClip* get(std::string_view name);
  bool has(std::string_view name) const;
  // Length in seconds without synthesising the clip; 0 for an unknown name.
  static double length(std::string_view name);
  static std::vector<std::string> names();

 private:
  std::map<std::string, std::unique_ptr<PcmClip>, std::less<>> m_clips;
  std::map<std::string, bool, std::less<>> m_reported;
};

}  // namespace bd
