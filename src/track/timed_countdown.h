#pragma once
// SPDX-License-Identifier: Apache-2.0
// The one countdown behaviour of the game, registered under the two names its scene files use.
// Each time it is shown it runs OnStart and counts From seconds down, showing the whole seconds
// left and a radial fill; at zero it shows "0" and runs OnComplete once (until it is shown again).
// Its clock is a switch, `realTime`:
//   CountDown   game time by default: it stands still while the game is paused
//   ResumeTime  real time by default: it runs while the time scale is 0 (the resume panel's 3-2-1,
//               level/resume_time.h)
#include "platform/core/action_list.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace bd {

class TimedCountdown : public Behaviour {
 public:
  float From = 3.0f;      // countdown length, seconds of the clock below
  bool realTime = false;  // counts real time (true) or game time (false)
  Ref<Text> timeText;
  Ref<Image> Circle;
  ActionList OnStart;
  ActionList OnComplete;

  float secondsLeft() const { return t; }

  void onActivate() override;
  void onFrame() override;

 protected:
  explicit TimedCountdown(bool realTimeClock) : realTime(realTimeClock) {}
  // The fields of both registered types, listed once.
  template <class T>
  static void describeFields(TypeBuilder<T>& b) {
    // The members are the base's; the builder lists them as the registered type's.
    b.field("From", static_cast<float T::*>(&TimedCountdown::From))
        .field("realTime", static_cast<bool T::*>(&TimedCountdown::realTime))
        .field("timeText", static_cast<Ref<Text> T::*>(&TimedCountdown::timeText))
        .field("Circle", static_cast<Ref<Image> T::*>(&TimedCountdown::Circle))
        .field("OnStart", static_cast<ActionList T::*>(&TimedCountdown::OnStart))
        .field("OnComplete", static_cast<ActionList T::*>(&TimedCountdown::OnComplete))
        .field("t", static_cast<float T::*>(&TimedCountdown::t));
  }

 private:
  float t = -1.0f;  // seconds left; below 0 once the countdown has completed
};

class CountDown : public TimedCountdown {
 public:
  CountDown() : TimedCountdown(false) {}
  static void describe(TypeBuilder<CountDown>& t) { describeFields(t); }
};

}  // namespace bd
