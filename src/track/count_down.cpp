// SPDX-License-Identifier: Apache-2.0
// The countdown (track/timed_countdown.h): a game-time or real-time clock, the same steps.
#include "track/timed_countdown.h"

#include "platform/core/time.h"

#include <cmath>
#include <string>

namespace bd {

void TimedCountdown::onActivate() {
  OnStart.run();
  t = From;
}

void TimedCountdown::onFrame() {
  if (t < 0.0f) return;
  t -= realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (t <= 0.0f) {
    if (Text* label = timeText.get()) label->text = "0";
    if (t >= 0.0f) t = -1.0f;  // exactly 0 would count once more: it is over until shown again
    OnComplete.run();
    return;
  }
  if (Text* label = timeText.get()) label->text = std::to_string(static_cast<long long>(std::floor(t)));
  if (Image* circle = Circle.get()) circle->setFillAmount(From != 0.0f ? t / From : 0.0f);
}

}  // namespace bd
