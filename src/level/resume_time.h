#pragma once
// SPDX-License-Identifier: Apache-2.0
// ResumeTime: the countdown of the resume panel, the game's one countdown (track/timed_countdown.h)
// on real time, so it runs while the game's time scale is 0.
#include "track/timed_countdown.h"

namespace bd {

class ResumeTime : public TimedCountdown {
 public:
  ResumeTime() : TimedCountdown(true) {}
  static void describe(TypeBuilder<ResumeTime>& t) { describeFields(t); }
};

}  // namespace bd
