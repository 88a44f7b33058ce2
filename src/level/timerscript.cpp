// SPDX-License-Identifier: Apache-2.0
#include "level/timerscript.h"

#include "ads/interstitial_rule.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "remote/remote_config.h"

namespace bd {

// The placement of the countdown interstitial.
constexpr int kCountdownPlacement = 1;

void timerscript::onCreate() { instance = this; }

void timerscript::onFirstActive() { timeleft = static_cast<float>(RemoteConfig::interstitial_countdown); }

void timerscript::onFrame() {
  if (!timeOn) return;
  if (timeleft > 0.0f) {
    // The frame that brings timeleft to zero still returns here, so the request goes out on the
    // next running frame.
    timeleft -= Time::deltaTime();
    return;
  }
  // onceShown outlasts timeOn: when setAdvertCountdown(true) restarts a finished countdown, the
  // next frame requests nothing and switches it off again.
  if (!onceShown) {
    interstitial_rule::request(kCountdownPlacement);
    onceShown = true;
  }
  log::info("Timecheck");
  timeleft = 0.0f;
  timeOn = false;
}

void timerscript::onDestroy() {
  // A newer countdown may have replaced this one in onCreate; its registration must survive this
  // object's destruction.
  if (instance == this) instance = nullptr;
}

void timerscript::describe(TypeBuilder<timerscript>& t) {
  t.staticField("instance", instance.asRef())
      .field("timeleft", &timerscript::timeleft)
      .field("timeOn", &timerscript::timeOn)
      .field("onceShown", &timerscript::onceShown);
}

void setAdvertCountdown(bool running) {
  if (timerscript* countdown = timerscript::instance) countdown->timeOn = running;
}

}  // namespace bd
