#pragma once
// SPDX-License-Identifier: Apache-2.0
// The generic rewarded-video button: asks for a rewarded video through the handler-pair request
// and runs its scene actions (AfterRewardVideo) once when the reward is granted. Used for the
// gameplay second chances and the doubled level reward.
#include "platform/ads/ad_records.h"
#include "platform/core/action_list.h"
#include "platform/core/registry.h"

namespace bd {

class SceneObject;

class RewardedVideo : public Behaviour {
 public:
  int index = 0;                 // placement index passed to the facade
  ActionList AfterRewardVideo;   // run when the reward is granted
  Ref<SceneObject> NoVideo;      // optional notice shown when no video can be offered

  void showRewardedVideo();
  void showRewardedVideo1();
  void givecashreward();
  void GiveReward();
  void OnClose();
  void OnComplete(AdPlacement placement);

  bool rewarded() const { return isRewarded; }

  void onActivate() override;
  static void describe(TypeBuilder<RewardedVideo>& t);

 private:
  bool isRewarded = false;  // the reward of the current request was granted
};

}  // namespace bd
