#pragma once
// SPDX-License-Identifier: Apache-2.0
// ResumeTime: the countdown of the resume panel. It counts real time, so it runs while the game's
// time scale is 0, shows the whole seconds left and a radial fill, and runs its completion actions
// once when it reaches zero.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace bd {

class ResumeTime : public Behaviour {
 public:
  float From = 3.0f;  // countdown length, seconds of real time
  Ref<Text> timeText;
  Ref<Image> Circle;
  ActionList OnStart;
  ActionList OnComplete;

  float secondsLeft() const { return t; }

  void onActivate() override;
  void onFrame() override;
  static void describe(TypeBuilder<ResumeTime>& t);

 private:
  float t = -1.0f;  // seconds left; below 0 once the countdown has completed
};

}  // namespace bd
