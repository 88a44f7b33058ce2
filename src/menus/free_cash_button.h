#pragma once
// SPDX-License-Identifier: Apache-2.0
// The free-cash button, for any screen: one rewarded video pays 1000 cash. A screen that shows cash
// of its own may take the payment itself (Payment, e.g. the garage's AddRewardCash, which pays the
// 1000 and redraws its labels); without one the button adds the 1000 to the stored cash.
#include "menus/video_ticket.h"
#include "platform/ads/ad_records.h"
#include "platform/core/action_list.h"
#include "platform/core/registry.h"

namespace bd {

class Button;

class FreeCachClickButton : public Behaviour {
 public:
  int _index = 0;               // the placement passed to the advert facade
  Ref<SceneObject> _noVideo;    // the no-video notice (may be absent)
  ActionList Payment;           // pays in place of the button when set

  void OnClick();
  void ShowRewardedVideo();
  void OnComplete(AdPlacement placement);
  void OnClose();
  void GiveReward();
  void NoVideoView(bool state);

  bool rewarded() const { return isRewarded; }

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<FreeCachClickButton>& t);

 private:
  static void preload(int index);
  Ref<Button> button;       // the button on this object
  bool isRewarded = false;  // the rewarded event of the current request has arrived
  VideoTicket m_video;
};

}  // namespace bd
