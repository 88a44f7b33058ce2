#pragma once
// SPDX-License-Identifier: Apache-2.0
// The best time of each level on each difficulty: the seconds of level time from the start to
// the completion (the time used that the complete panel shows), kept as the float
// "BestTime <level> <class>", where the class is the difficulty in the simple mode and "Stairs"
// in the stairs mode.
#include <string>
#include <string_view>

namespace bd::best_times {

constexpr const char* kKeyPrefix = "BestTime ";
constexpr int kLevels = 15;
// No real run takes longer (seconds); a stored time beyond it is not one.
constexpr float kLongestRun = 36000.0f;

// "Easy", "Normal", "Hard" or "Stairs".
bool validRunClass(std::string_view runClass);
// The class the stored choices give the next level: the stored difficulty in the simple mode
// ("Easy" when none is stored), "Stairs" in the stairs mode; "" when the choices are ones no
// level is timed by (the clock then sets no time either).
std::string currentRunClass();

std::string key(int level, std::string_view runClass);
// Seconds, or a negative number when none (or none that is sound) is stored.
float get(int level, std::string_view runClass);
// Stores `seconds` when it beats the stored best or none is stored; true when it did.
bool offer(int level, std::string_view runClass, float seconds);

// "mm:ss.t", e.g. 83.46 s reads "01:23.4" (tenths truncated, as the clock truncates seconds).
std::string text(float seconds);

}  // namespace bd::best_times
