// SPDX-License-Identifier: Apache-2.0
#include "ads/ad_plugin.h"

#include "ads/app_open_ad_manager.h"
#include "ads/kestrel_ads_manager.h"
#include "platform/core/scene.h"

namespace bd {

// Routes the screens' advert requests to the two managers: interstitials and rewarded videos to
// KestrelAdsManager, the banner to AppOpenAdManager. Each forwarding method looks its manager up
// at the time of the call and does nothing when there is none. The facade itself is reached
// through the shared `instance`, claimed in onCreate and released in onDestroy, with a scene
// search as the fallback.
AdPlugin* AdPlugin::Instance() {
  if (instance) return instance;
  // A facade registered by the search may later go without its destroy step (it was never shown);
  // the weak `instance` then reads as none.
  if (AdPlugin* found = findObjectOfType<AdPlugin>(true)) {
    // Once registered, the facade is returned by the first line of later calls, which skips the
    // scene search.
    instance = found;
    found->object().keepAcrossLoads();
  }
  return instance;
}

void AdPlugin::onCreate() { instance.claimOrLeave(*this); }

void AdPlugin::onDestroy() { instance.release(*this); }

void AdPlugin::initialize(bool) {}
// The answer is a constant. Whether a video is really there is decided in showRewardedVideoAd,
// which asks the network when it is about to show one.
bool AdPlugin::IsRewardedVideoAvailable(int) { return true; }
bool AdPlugin::IsInterstitialAvailable(int) { return true; }
void AdPlugin::LoadRewarded(int) {}

void AdPlugin::ShowRewardedVideo(int) {
  if (KestrelAdsManager* m = KestrelAdsManager::instance) m->showRewardedVideoAd();
}

void AdPlugin::ShowInterstitial(int) {
  if (KestrelAdsManager* m = KestrelAdsManager::instance) m->showInterstitialAd();
}

void AdPlugin::ShowBanner(int) {
  if (AppOpenAdManager* m = AppOpenAdManager::Instance()) m->showBannerAd();
}

void AdPlugin::HideBanner() {
  if (AppOpenAdManager* m = AppOpenAdManager::Instance()) m->hideBannerAd();
}

void AdPlugin::ShowNativeAd(SceneObject*, int) {}
void AdPlugin::HideNative(int) {}
void AdPlugin::ShowIconAd(SceneObject*, int) {}
void AdPlugin::DestoryIconAd(SceneObject*, int) {}

void AdPlugin::describe(TypeBuilder<AdPlugin>& t) {
  t.field("moreAppsURL", &AdPlugin::moreAppsURL)
      .field("rateUsURL", &AdPlugin::rateUsURL)
      .op("initialize", &AdPlugin::initialize)
      .op("IsRewardedVideoAvailable", &AdPlugin::IsRewardedVideoAvailable)
      .op("IsInterstitialAvailable", &AdPlugin::IsInterstitialAvailable)
      .op("LoadRewarded", &AdPlugin::LoadRewarded)
      .op("ShowRewardedVideo", &AdPlugin::ShowRewardedVideo)
      .op("ShowInterstitial", &AdPlugin::ShowInterstitial)
      .op("ShowBanner", &AdPlugin::ShowBanner)
      .op("HideBanner", &AdPlugin::HideBanner)
      .op("ShowNativeAd", &AdPlugin::ShowNativeAd)
      .op("HideNative", &AdPlugin::HideNative)
      .op("ShowIconAd", &AdPlugin::ShowIconAd)
      .op("DestoryIconAd", &AdPlugin::DestoryIconAd);
}

}  // namespace bd
