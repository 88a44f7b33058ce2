#pragma once
// SPDX-License-Identifier: Apache-2.0
// The rewarded-video request, shared by every screen that offers a video for a reward.
//
// Handler-pair form: the screen subscribes a close handler (no argument) to the mediation
// network's closed event and a reward handler (the placement record) to its rewarded event; the
// first of the two to arrive unsubscribes both. Completion-event form: the screen subscribes one
// handler to KestrelAdsManager::OnRewardedAdCompletedEvent, which unsubscribes itself when it runs.
// Subscriptions are bound to the requesting object, so a requester destroyed while its request
// was pending is skipped and dropped, never acted on.
#include "platform/ads/ad_records.h"
#include "platform/ads/mediation_network.h"

namespace bd {

class SceneObject;

namespace rewarded_request {

// Step 1: true when the device has network; otherwise shows the notice (when set) and answers
// false.
bool networkCheck(SceneObject* noVideoNotice);

// Step 6: the close handler first, then the reward handler.
template <class T>
void subscribePair(T* owner, void (T::*onClose)(), void (T::*onReward)(AdPlacement)) {
  MediationNetwork& net = MediationNetwork::get();
  net.onRewardedVideoAdClosedEvent.subscribe(owner, onClose);
  net.onRewardedVideoAdRewardedEvent.subscribe(owner, onReward);
}

// Removes one subscription of each handler bound to this owner.
template <class T>
void unsubscribePair(T* owner, void (T::*onClose)(), void (T::*onReward)(AdPlacement)) {
  MediationNetwork& net = MediationNetwork::get();
  net.onRewardedVideoAdClosedEvent.unsubscribe(owner, onClose);
  net.onRewardedVideoAdRewardedEvent.unsubscribe(owner, onReward);
}

// The value written under "RewardVideoAward" by the reward buttons' requests.
constexpr const char* kAwardKey = "RewardVideoAward";
constexpr int kAwardRewardButton = 2;
constexpr int kAwardLevelUnlock = 1;

}  // namespace rewarded_request
}  // namespace bd
