// SPDX-License-Identifier: Apache-2.0
// CountDown: each time it is shown it runs OnStart and counts From seconds of game time down,
// showing the whole seconds left and a radial fill; at zero it shows "0" and runs OnComplete once.
#include "platform/core/time.h"
#include "track/small_behaviours.h"

#include <cmath>
#include <string>

namespace bd {

void CountDown::onActivate() {
  OnStart.run();
  t = From;
}

void CountDown::onFrame() {
  if (t < 0.0f) return;
  t -= Time::deltaTime();
  if (t <= 0.0f) {
    if (Text* label = timeText.get()) label->text = "0";
    if (t >= 0.0f) t = -1.0f;  // exactly 0 would count once more: it is over until shown again
    OnComplete.run();
    return;
  }
  if (Text* label = timeText.get()) label->text = std::to_string(static_cast<long long>(std::floor(t)));
  if (Image* circle = Circle.get()) circle->setFillAmount(From != 0.0f ? t / From : 0.0f);
}

void CountDown::describe(TypeBuilder<CountDown>& t) {
  t.field("From", &CountDown::From)
      .field("timeText", &CountDown::timeText)
      .field("Circle", &CountDown::Circle)
      .field("OnStart", &CountDown::OnStart)
      .field("OnComplete", &CountDown::OnComplete)
      .field("t", &CountDown::t);
}

}  // namespace bd
