#include "ads/ad_plugin.h"

#include "ads/app_open_ad_manager.h"
#include "ads/kestrel_ads_manager.h"
#include "platform/core/scene.h"

namespace bd {

AdPlugin* AdPlugin::instance = nullptr;

namespace {
Ref<AdPlugin> g_registered;
}  // namespace

void AdPlugin::registerInstance(AdPlugin* facade) {
  instance = facade;
  g_registered = Ref<AdPlugin>(facade);
}

AdPlugin* AdPlugin::Instance() {
  if (instance && g_registered.get() != instance) instance = nullptr;
  if (instance) return instance;
  if (AdPlugin* found = findObjectOfType<AdPlugin>(true)) {
    registerInstance(found);
    found->object().keepAcrossLoads();
  }
  return instance;
}

void AdPlugin::onCreate() {
  if (instance && g_registered.get() != instance) instance = nullptr;
  if (instance && instance != this) {
    SceneObject::destroy(&object());
    return;
  }
  registerInstance(this);
  object().keepAcrossLoads();
}

void AdPlugin::onDestroy() {
  if (instance == this) instance = nullptr;
}

void AdPlugin::initialize(bool) {}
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
