// SPDX-License-Identifier: Apache-2.0
#include "progress/player_settings.h"

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

#include <algorithm>
#include <string>

namespace bd::player_settings {

// Keeps one table of keys, defaults and ranges that reading and writing both consult through find,
// so a key outside the table reads 0 and is never stored.
const std::vector<PlayerSetting>& all() {
  static const std::vector<PlayerSetting> settings = {
      {kShowGhost, 1, 0, 1},        {kPauseOnFocusLoss, 1, 0, 1}, {kOneThumb, 0, 0, 1},
      {kColourBlind, 0, 0, 1},      {kRumble, 1, 0, 1},           {kParkingAssist, 1, 0, 1},
      {kArcPreview, 1, 0, 1},       {kHudScale, 100, 75, 150},
  };
  return settings;
}

// The pointer leads into the static table, so callers may keep it.
const PlayerSetting* find(std::string_view key) {
  for (const PlayerSetting& s : all())
    if (key == s.key) return &s;
  return nullptr;
}

int get(std::string_view key) {
  const PlayerSetting* s = find(key);
  if (!s) return 0;
  SettingsStore& store = SettingsStore::instance();
  // A value stored under another type counts as missing.
  if (store.typeOf(key) != SettingsStore::Type::Int) return s->defaultValue;
  const int v = store.getInt(key);
  // A stored HudScale of 200 reads as 100, whereas set() given 200 stores 150.
  return v >= s->min && v <= s->max ? v : s->defaultValue;
}

void set(std::string_view key, int value) {
  const PlayerSetting* s = find(key);
  if (!s) {
    log::warn("settings: no setting " + std::string(key));
    return;
  }
  SettingsStore::instance().setInt(key, std::clamp(value, s->min, s->max));
}

}  // namespace bd::player_settings
