// SPDX-License-Identifier: Apache-2.0
#include "menus/x2_button.h"

#include "ads/ad_plugin.h"
#include "menus/main_menu.h"
#include "platform/ads/mediation_network.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

#include <algorithm>

namespace bd {

namespace {

// Offers to double a claimed cash day in return for a rewarded video. A claim sets the day and its
// reward record and shows the button; a click subscribes to the video's events and asks for it;
// the reward event pays and the close event ends the request. m_pending spans the time from a
// video opening to its close, and both the click and the payment depend on it.
void showButton(const Ref<Button>& b, bool on) {
  if (Button* button = b.get()) button->object().setActive(on);
}

}  // namespace

void x2Button::onActivate() {
  showButton(_button, false);
  if (DailyRewardCalendar* daily = _daily.get()) {
    daily->onClaimPrize.subscribe(this, &x2Button::OnClaimPrize);
    daily->onInitialize.subscribe(this, &x2Button::OnInitialize);
  }
  if (Button* b = _button.get()) b->clicked.subscribe(this, &x2Button::OnClick);
}

void x2Button::onDeactivate() {
  showButton(_button, false);
  if (DailyRewardCalendar* daily = _daily.get()) {
    daily->onClaimPrize.unsubscribe(this, &x2Button::OnClaimPrize);
    daily->onInitialize.unsubscribe(this, &x2Button::OnInitialize);
  }
  if (Button* b = _button.get()) b->clicked.unsubscribe(this, &x2Button::OnClick);
  _reward.reset();
}

void x2Button::OnInitialize(bool, std::string) {}

// Day 3 is in _cashes and shows the button, day 2 hides it and leaves the earlier _day and _reward
// as they were.
void x2Button::OnClaimPrize(int day) {
  const bool cash = std::find(_cashes.begin(), _cashes.end(), day) != _cashes.end();
  showButton(_button, cash);
  if (!cash) return;
  _day = day;
  // Cleared before the lookup, so a day without a record cannot keep the previous day's amount;
  // OnClick then ignores the tap.
  _reward.reset();
  if (DailyRewardCalendar* daily = _daily.get())
    if (const DailyReward* r = daily->Reward(day)) _reward = *r;
}

void x2Button::subscribeVideo() {
  MediationNetwork& net = MediationNetwork::get();
  net.onRewardedVideoAdClosedEvent.subscribe(this, &x2Button::OnAdClosed);
  net.onRewardedVideoAdRewardedEvent.subscribe(this, &x2Button::OnAdCompleted);
}

void x2Button::unsubscribeVideo() {
  MediationNetwork& net = MediationNetwork::get();
  net.onRewardedVideoAdClosedEvent.unsubscribe(this, &x2Button::OnAdClosed);
  net.onRewardedVideoAdRewardedEvent.unsubscribe(this, &x2Button::OnAdCompleted);
}

void x2Button::OnClick() {
  if (!_reward || m_pending) return;
  subscribeVideo();
  // The count tells whether a video really opened: 4 before and 5 after means it did, 4 and 4
  // means the request is dropped. The handlers are added before asking, so an event fired during
  // the call is not missed.
  const int shownBefore = MediationNetwork::get().shownCount("rewarded");
  if (AdPlugin* ads = AdPlugin::Instance()) ads->ShowRewardedVideo(kPlacement);
  if (MediationNetwork::get().shownCount("rewarded") == shownBefore) {
    unsubscribeVideo();  // no video came on screen: no event of this request will come
    return;
  }
  m_pending = true;
}

void x2Button::OnAdCompleted(AdPlacement) {
  // m_pending stays true after the payment, so further taps are ignored until the close event
  // arrives.
  if (!m_pending || !_reward) return;
  // The reward handler leaves at once: the same video's events, or a later video's, pay nothing more.
  MediationNetwork::get().onRewardedVideoAdRewardedEvent.unsubscribe(this, &x2Button::OnAdCompleted);
  if (MainMenu* menu = MainMenu::Instance()) menu->DailyRewardControll(_day, _reward->amount);
}

void x2Button::OnAdClosed() {
  m_pending = false;
  if (DailyRewardCalendar* daily = _daily.get()) daily->Close();
  else setActive(_interface, false);
  // Also removes the reward handler when the video closed without paying; after a payment that one
  // is already gone.
  unsubscribeVideo();
}

void x2Button::describe(TypeBuilder<x2Button>& t) {
  t.field("_daily", &x2Button::_daily)
      .field("_interface", &x2Button::_interface)
      .field("_button", &x2Button::_button)
      .property("_day", &x2Button::day)
      .property("hasReward", &x2Button::hasReward)
      .property("videoPending", &x2Button::videoPending)
      .op("OnClaimPrize", &x2Button::OnClaimPrize)
      .op("OnClick", &x2Button::OnClick)
      .op("OnAdClosed", &x2Button::OnAdClosed);
}

}  // namespace bd
