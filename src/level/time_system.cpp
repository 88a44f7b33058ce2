// SPDX-License-Identifier: Apache-2.0
#include "level/time_system.h"

#include "level/main_script.h"
#include "platform/core/time.h"
#include "platform/ui/ui.h"

#include <cmath>
#include <cstdio>

namespace bd {
namespace {

// One part of "{0:00}:{1:00}": at least two digits, a leading minus for a negative number.
std::string twoDigits(long long v) {
  char buf[32];
  if (v < 0) std::snprintf(buf, sizeof buf, "-%02lld", -v);
  else std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

// Truncation toward zero that cannot overflow: the clock never holds more than a few hours, but a
// bad scene value must not make the conversion undefined.
long long truncated(double v) {
  if (!(v == v)) return 0;
  constexpr double kLimit = 9.0e15;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<long long>(std::trunc(v));
}

}  // namespace

std::string clockText(float seconds) {
  const double s = seconds;
  const long long minutes = truncated(s / 60.0);
  const long long rest = truncated(std::fmod(s, 60.0));  // same sign as s
  return twoDigits(minutes) + ":" + twoDigits(rest);
}

std::string clockText(int seconds) {
  return twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

void TimeSystem::Reset() {
  time = 0.0f;
  check = true;
  TotalTime = 0.0f;
}

void TimeSystem::SetTime(float t) {
  TotalTime += t;
  time = t;
  check = true;
}

void TimeSystem::UpdateTime() {
  if (!check) return;
  time -= Time::deltaTime();
  // The text depends only on the whole seconds left (both parts truncate toward zero), so it is
  // made again only when they change.
  LevelClock& clock = gameState.clock;
  const long long whole = static_cast<long long>(std::trunc(time));
  if (clock.made.empty() || whole != clock.madeFor) {
    clock.made = clockText(time);
    clock.madeFor = whole;
  }
  timeFormat = clock.made;
  MainScript* main = MainScript::Instance();
  if (main)
    if (Text* label = main->CanvasObj.TimeText.get()) label->text = timeFormat;
  if (time <= 0.0f) {
    if (main) main->TimeRewardedPanel();
    check = false;
  }
}

void TimeSystem::timeConsume() {
  const std::string used = clockText(TotalTime - time);
  if (MainScript* main = MainScript::Instance())
    if (Text* label = main->CanvasObj.LCTimeText.get()) label->text = used;
  timeFormat = used;
}

float TimeSystem::timeConsumed() { return TotalTime - time; }

void TimeSystem::TimeStopResume(bool value) { check = value; }

void TimeSystem::describe(TypeBuilder<TimeSystem>& t) {
  t.staticField("time", &time)
      .staticField("timeFormat", &timeFormat)
      .staticField("check", &check)
      .staticField("TotalTime", &TotalTime)
      .staticOp("Reset", &Reset)
      .staticOp("SetTime", &SetTime)
      .staticOp("UpdateTime", &UpdateTime)
      .staticOp("timeConsume", &timeConsume)
      .staticOp("timeConsumed", &timeConsumed)
      .staticOp("TimeStopResume", &TimeStopResume);
}

void ShowTime::onActivate() {
  if (Text* label = object().getBehaviour<Text>()) label->text = clockText(TimeInSec);
}

void ShowTime::describe(TypeBuilder<ShowTime>& t) { t.field("TimeInSec", &ShowTime::TimeInSec); }

}  // namespace bd
