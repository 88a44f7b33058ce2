// SPDX-License-Identifier: Apache-2.0
#include "level/resume_time.h"

#include "platform/core/time.h"

#include <cmath>
#include <string>

namespace bd {

// Counts down from From in unscaled time. Activation runs OnStart and then refills t; each later
// frame subtracts the frame time and redraws, until the frame that reaches zero runs OnComplete
// and leaves t negative, which keeps further frames idle.
void ResumeTime::onActivate() {
  OnStart.run();
  t = From;
}

void ResumeTime::onFrame() {
  if (t < 0.0f) return;
  t -= Time::unscaledDeltaTime();
  if (t <= 0.0f) {
    if (Text* label = timeText.get()) label->text = "0";
    // Exactly 0 would count down once more next frame; the countdown is over until shown again.
    if (t >= 0.0f) t = -1.0f;
    OnComplete.run();
    return;
  }
  // Floored, so 2.9 seconds left reads "2" and the last second reads "0".
  if (Text* label = timeText.get()) label->text = std::to_string(static_cast<long long>(std::floor(t)));
  if (Image* circle = Circle.get()) circle->setFillAmount(From != 0.0f ? t / From : 0.0f);
}

void ResumeTime::describe(TypeBuilder<ResumeTime>& t) {
  t.field("From", &ResumeTime::From)
      .field("timeText", &ResumeTime::timeText)
      .field("Circle", &ResumeTime::Circle)
      .field("OnStart", &ResumeTime::OnStart)
      .field("OnComplete", &ResumeTime::OnComplete)
      .field("t", &ResumeTime::t);
}

}  // namespace bd

