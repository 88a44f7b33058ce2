// SPDX-License-Identifier: Apache-2.0
#include "ads/rewarded_video.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "ads/rewarded_request.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

namespace bd {

namespace {
// A missing facade counts as having no video, so callers can ask without a null check of their
// own.
bool facadeOffersVideo(int index) {
  AdPlugin* facade = AdPlugin::Instance();
  return facade && facade->IsRewardedVideoAvailable(index);
}
}  // namespace

// Activating the button arms it again: GiveReward may pay once more, and a notice left up by an
// earlier refusal goes away.
void RewardedVideo::onActivate() {
  isRewarded = false;
  if (SceneObject* notice = NoVideo.get()) notice->setActive(false);
}

// A refused request changes neither isRewarded nor the stored award and subscribes nothing. The
// notice appears just for a missing network; the other two refusals are silent.
void RewardedVideo::showRewardedVideo() {
  if (!rewarded_request::networkCheck(NoVideo.get())) return;  // step 1
  if (!facadeOffersVideo(index)) return;                        // step 2
  log::info("Show Video Press");                                // step 4
  if (!PluginsInitialization::isPluginInitialized) return;      // step 3
  if (AdPlugin* facade = AdPlugin::Instance()) facade->ShowRewardedVideo(index);  // step 7
  isRewarded = false;                                                            // step 5
  // givecashreward compares against this stored value, so without the write it would refuse to
  // pay.
  SettingsStore::instance().setInt(rewarded_request::kAwardKey, rewarded_request::kAwardRewardButton);  // step 8
  rewarded_request::subscribePair(this, &RewardedVideo::OnClose, &RewardedVideo::OnComplete);  // step 6
}

// Makes the same network and video checks, then just clears the flag and stores the award. It
// shows no video and subscribes no handler, so the reward has to come from a direct givecashreward
// or GiveReward call.
void RewardedVideo::showRewardedVideo1() {
  if (!Device::networkReachable()) {
    if (SceneObject* notice = NoVideo.get()) notice->setActive(true);
    return;
  }
  if (!facadeOffersVideo(index)) return;
  isRewarded = false;
  SettingsStore::instance().setInt(rewarded_request::kAwardKey, rewarded_request::kAwardRewardButton);
}

void RewardedVideo::givecashreward() {
  // The stored award decides here, not isRewarded. A key that was never written reads as 1
  // (kAwardLevelUnlock), which is not 2, so nothing is paid.
  if (SettingsStore::instance().getInt(rewarded_request::kAwardKey, rewarded_request::kAwardLevelUnlock) !=
      rewarded_request::kAwardRewardButton)
    return;
  isRewarded = true;
  AfterRewardVideo.run();
  log::info("Reward Given");
}

void RewardedVideo::GiveReward() {
  if (isRewarded) return;
  // Set before the actions run, so an action that leads back into GiveReward returns at the check
  // above instead of paying twice.
  isRewarded = true;
  AfterRewardVideo.run();
  log::info("Reward Given");
}

void RewardedVideo::OnComplete(AdPlacement) {
  GiveReward();
  // Both handlers go together, so the next request does not start with this one's still
  // subscribed.
  rewarded_request::unsubscribePair(this, &RewardedVideo::OnClose, &RewardedVideo::OnComplete);
}

// A close that arrives first ends the request unpaid, since the reward handler is removed along
// with this one.
void RewardedVideo::OnClose() {
  rewarded_request::unsubscribePair(this, &RewardedVideo::OnClose, &RewardedVideo::OnComplete);
}

void RewardedVideo::describe(TypeBuilder<RewardedVideo>& t) {
  t.field("index", &RewardedVideo::index)
      .field("AfterRewardVideo", &RewardedVideo::AfterRewardVideo)
      .field("NoVideo", &RewardedVideo::NoVideo)
      .property("isRewarded", &RewardedVideo::rewarded)
      .op("showRewardedVideo", &RewardedVideo::showRewardedVideo)
      .op("showRewardedVideo1", &RewardedVideo::showRewardedVideo1)
      .op("givecashreward", &RewardedVideo::givecashreward)
      .op("GiveReward", &RewardedVideo::GiveReward)
      .op("OnClose", &RewardedVideo::OnClose)
      .op("OnComplete", &RewardedVideo::OnComplete);
}

}  // namespace bd
