#pragma once
// SPDX-License-Identifier: Apache-2.0
// timerscript: the in-level advert countdown. It runs only while play runs and requests one
// interstitial after the remotely configured number of seconds, at most once per scene load.
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"

namespace bd {

class timerscript : public Behaviour {
 public:
  static inline InstanceRef<timerscript> instance;  // the countdown of the loaded gameplay scene
  float timeleft = 0.0f;  // seconds of game time before the request
  bool timeOn = false;    // set and cleared by the gameplay controller

  bool requested() const { return onceShown; }

  void onCreate() override;
  void onFirstActive() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(TypeBuilder<timerscript>& t);

 private:
  bool onceShown = false;  // the interstitial of this countdown has been asked for
};

// Sets the running flag of the loaded countdown, when there is one.
void setAdvertCountdown(bool running);

}  // namespace bd
