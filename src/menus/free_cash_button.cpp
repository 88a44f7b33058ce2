// SPDX-License-Identifier: Apache-2.0
#include "menus/free_cash_button.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "ads/rewarded_request.h"
#include "menus/selection_steps.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "progress/data_storage.h"

namespace bd {

namespace {
// Takes a rewarded video from the click to the payment. While the object is active a click reaches
// ShowRewardedVideo, which shows the no-video notice or starts a request that ties OnComplete and
// OnClose to m_video. OnComplete pays once the ticket redeems; OnClose ends the ticket and loads
// the next video. Subscribing and unsubscribing share this listener name, so both must keep using
// the same string.
constexpr const char* kListener = "FreeCachClickButton.OnClick";
}  // namespace

void FreeCachClickButton::preload(int index) {
  // Nothing is loaded before the plugins are initialized; the next activation or OnClose asks
  // again.
  if (!PluginsInitialization::isPluginInitialized) return;
  if (AdPlugin* ads = AdPlugin::Instance()) ads->LoadRewarded(index);
}

void FreeCachClickButton::onCreate() { button = object().getBehaviour<Button>(); }

void FreeCachClickButton::onActivate() {
  if (Button* b = button.get()) b->clicked.subscribe(this, kListener, [this] { OnClick(); });
  preload(_index);
  isRewarded = false;
  NoVideoView(false);
}

void FreeCachClickButton::onDeactivate() {
  if (Button* b = button.get()) b->clicked.unsubscribe(this, kListener);
}

void FreeCachClickButton::onDestroy() { m_video.end(); }

void FreeCachClickButton::OnClick() { ShowRewardedVideo(); }

void FreeCachClickButton::ShowRewardedVideo() {
  AdPlugin* ads = AdPlugin::Instance();
  // The facade is tested for null before its availability is asked, so the order of these
  // conditions matters.
  if (!Device::networkReachable() || !ads || !ads->IsRewardedVideoAvailable(_index)) {
    NoVideoView(true);
    return;
  }
  if (!PluginsInitialization::isPluginInitialized) return;
  isRewarded = false;
  video_request::pairForm(m_video, this, &FreeCachClickButton::OnClose, &FreeCachClickButton::OnComplete, [this] {
    if (AdPlugin* facade = AdPlugin::Instance()) facade->ShowRewardedVideo(_index);
  });
  // Reached only after a video was requested, so a refused click leaves the stored award
  // unchanged.
  SettingsStore::instance().setInt(rewarded_request::kAwardKey, rewarded_request::kAwardRewardButton);
}

void FreeCachClickButton::OnComplete(AdPlacement) {
  // The ticket decides: when it does not redeem, neither isRewarded nor the cash changes.
  if (!m_video.redeem()) return;
  isRewarded = true;
  GiveReward();
}

void FreeCachClickButton::OnClose() {
  // Closed before the reward: nothing is paid, and the next video is made ready.
  m_video.end();
  preload(_index);
}

void FreeCachClickButton::GiveReward() {
  // Payment replaces the default and is not added to it. Without one, 2500 stored cash becomes
  // 3500.
  if (!Payment.empty())
    Payment.run();
  else
    DataStorage::Cash(DataStorage::Cash() + selection::kFreeCash);
}

void FreeCachClickButton::NoVideoView(bool state) {
  if (SceneObject* notice = _noVideo.get()) notice->setActive(state);
}

void FreeCachClickButton::describe(TypeBuilder<FreeCachClickButton>& t) {
  t.field("_index", &FreeCachClickButton::_index)
      .field("_noVideo", &FreeCachClickButton::_noVideo)
      .field("Payment", &FreeCachClickButton::Payment)
      .property("isRewarded", &FreeCachClickButton::rewarded)
      .op("OnClick", &FreeCachClickButton::OnClick)
      .op("ShowRewardedVideo", &FreeCachClickButton::ShowRewardedVideo)
      .op("OnComplete", &FreeCachClickButton::OnComplete)
      .op("OnClose", &FreeCachClickButton::OnClose)
      .op("GiveReward", &FreeCachClickButton::GiveReward)
      .op("NoVideoView", &FreeCachClickButton::NoVideoView);
}

}  // namespace bd
