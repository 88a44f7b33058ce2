#pragma once
// SPDX-License-Identifier: Apache-2.0
// The advert facade every screen asks for adverts through. Placement indices are passed but select
// nothing: interstitials and rewarded videos go to the mediation manager, the banner to the
// app-open and banner manager. One object lives for the whole run.
#include "platform/core/registry.h"
#include "platform/core/instance_ref.h"

#include <string>

namespace bd {

class SceneObject;

class AdPlugin : public Behaviour {
 public:
  std::string moreAppsURL;  // the more-games link
  std::string rateUsURL;    // the main menu's rating link

  static inline InstanceRef<AdPlugin> instance;
  // The registered facade; when none is registered, the first one found in the loaded scenes
  // (which is then registered and kept across loads). May be null.
  static AdPlugin* Instance();

  void initialize(bool userConsent);
  bool IsRewardedVideoAvailable(int index);
  bool IsInterstitialAvailable(int index);
  void LoadRewarded(int index);
  void ShowRewardedVideo(int index);
  void ShowInterstitial(int index);
  void ShowBanner(int index);
  void HideBanner();
  void ShowNativeAd(SceneObject* obj, int index);
  void HideNative(int index);
  void ShowIconAd(SceneObject* obj, int index);
  void DestoryIconAd(SceneObject* obj, int index);

  void onCreate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<AdPlugin>& t);
};

}  // namespace bd
