// SPDX-License-Identifier: Apache-2.0
#include "progress/best_times.h"

#include "platform/store/settings_store.h"
#include "progress/played_class.h"

#include <cmath>
#include <cstdio>

namespace bd::best_times {

bool validRunClass(std::string_view c) { return c == "Easy" || c == "Normal" || c == "Hard" || c == "Stairs"; }

// The level set-up's own reading of the choices, so a class is one the clock timed.
std::string currentRunClass() { return std::string(playedClassName(storedPlayedClass())); }

// key(3, "Hard") is "BestTime 3 Hard"; the arguments are not checked here.
std::string key(int level, std::string_view runClass) {
  return kKeyPrefix + std::to_string(level) + " " + std::string(runClass);
}

// The type is checked first, so a value stored as anything but a float counts as no time. The
// range test also drops zero and NaN.
float get(int level, std::string_view runClass) {
  if (level < 0 || level >= kLevels || !validRunClass(runClass)) return -1.0f;
  SettingsStore& prefs = SettingsStore::instance();
  const std::string k = key(level, runClass);
  if (prefs.typeOf(k) != SettingsStore::Type::Float) return -1.0f;
  const float t = prefs.getFloat(k);
  return t > 0.0f && t <= kLongestRun ? t : -1.0f;
}

// An equal time is not stored. An unsound stored value reads as -1 from get(), so any valid run
// replaces it.
bool offer(int level, std::string_view runClass, float seconds) {
  if (level < 0 || level >= kLevels || !validRunClass(runClass)) return false;
  if (!(seconds > 0.0f) || seconds > kLongestRun) return false;
  const float best = get(level, runClass);
  if (best > 0.0f && best <= seconds) return false;
  SettingsStore::instance().setFloat(key(level, runClass), seconds);
  return true;
}

// 83.46 s becomes 834 tenths: 1 minute, 23 seconds, 4 tenths. Minutes are not folded into hours,
// so 3600 s reads "60:00.0".
std::string text(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  const long long tenths = static_cast<long long>(seconds * 10.0f);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld.%lld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return buf;
}

}  // namespace bd::best_times
