#pragma once
// SPDX-License-Identifier: Apache-2.0
// The double button on the daily-reward calendar's panel: after a cash day is claimed it offers a
// rewarded video that pays that day's cash a second time; closing the video closes the panel.
//
// One video pays once, and only for the request that asked for it: a tap while a video of its own
// is on its way does nothing, the payment unsubscribes the reward handler, and a request whose video
// never came on screen (none was ready) drops its handlers at once, so a later video asked for by
// another control cannot pay the day again.
#include "platform/ads/ad_records.h"
#include "platform/core/registry.h"
#include "platform/services/calendar/daily_reward_calendar.h"

#include <array>
#include <optional>
#include <string>

namespace bd {

class Button;

class x2Button : public Behaviour {
 public:
  Ref<DailyRewardCalendar> _daily;  // the calendar
  Ref<SceneObject> _interface;      // the calendar's panel
  Ref<Button> _button;              // the double button

  static constexpr std::array<int, 4> _cashes = {1, 3, 5, 7};
  static constexpr int kPlacement = -1;

  void OnClaimPrize(int day);
  void OnInitialize(bool error, std::string errorMessage);
  void OnClick();
  void OnAdCompleted(AdPlacement placement);
  void OnAdClosed();

  int day() const { return _day; }
  bool hasReward() const { return _reward.has_value(); }
  bool videoPending() const { return m_pending; }

  void onActivate() override;
  void onDeactivate() override;
  static void describe(TypeBuilder<x2Button>& t);

 private:
  void subscribeVideo();
  void unsubscribeVideo();
  int _day = 0;
  std::optional<DailyReward> _reward;
  bool m_pending = false;  // a video this button asked for is on screen
};

}  // namespace bd
