#pragma once
// SPDX-License-Identifier: Apache-2.0
// The level clock (TimeSystem), class-level: set at level set-up, started and stopped by the
// gameplay controller and advanced once per frame; at zero it asks for the time-up offer, and at
// completion it reports the time used. ShowTime is a label that shows a fixed number of seconds in
// the same "mm:ss" form.
#include "platform/core/registry.h"
#include "progress/game_state.h"

#include <string>

namespace bd {

// The clock's text: minutes and seconds, two digits each, a minus sign before a negative part.
// Seconds of game time are truncated toward zero (125.7 → "02:05", -0.4 → "00:00").
std::string clockText(float seconds);
std::string clockText(int seconds);

class TimeSystem {
 public:
  static void Reset();
  static void SetTime(float t);
  static void UpdateTime();
  static void timeConsume();
  static float timeConsumed();
  static void TimeStopResume(bool value);

  // Read-only views for the driver and the tests.
  static float remaining() { return time; }
  static bool running() { return check; }
  static float totalTime() { return TotalTime; }
  static const std::string& text() { return timeFormat; }

  static void describe(TypeBuilder<TimeSystem>& t);

 private:
  // Kept in the game state (see game_state.h).
  static inline float& time = gameState.clock.time;  // seconds left; may dip just below 0
  static inline std::string& timeFormat = gameState.clock.timeFormat;  // the last text made
  static inline bool& check = gameState.clock.check;  // the clock counts down only while set
  static inline float& TotalTime = gameState.clock.TotalTime;  // allowances since the last reset
};

class ShowTime : public Behaviour {
 public:
  int TimeInSec = 0;
  void onActivate() override;
  static void describe(TypeBuilder<ShowTime>& t);
};

}  // namespace bd
