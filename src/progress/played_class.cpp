// SPDX-License-Identifier: Apache-2.0
#include "progress/played_class.h"

#include "platform/store/settings_store.h"

namespace bd {

// Reads the stored mode first and the difficulty only for the simple mode, matching text exactly:
// "True" gives None. The difficulty key is tested for existence before its text is read, so that a
// missing key gives Easy while a stored but unknown name gives None.
PlayedClass storedPlayedClass() {
  const SettingsStore& prefs = SettingsStore::instance();
  const std::string simple = prefs.getString("SimpleMode");
  if (simple == "false") return PlayedClass::Stairs;
  if (simple != "true") return PlayedClass::None;
  if (!prefs.hasKey("CurrentDifficulty")) return PlayedClass::Easy;
  const std::string d = prefs.getString("CurrentDifficulty");
  if (d == "Easy") return PlayedClass::Easy;
  if (d == "Normal") return PlayedClass::Normal;
  if (d == "Hard") return PlayedClass::Hard;
  return PlayedClass::None;
}

std::string_view playedClassName(PlayedClass c) {
  switch (c) {
    case PlayedClass::Easy: return "Easy";
    case PlayedClass::Normal: return "Normal";
    case PlayedClass::Hard: return "Hard";
    case PlayedClass::Stairs: return "Stairs";
    case PlayedClass::None: break;
  }
  return "";
}

}  // namespace bd
