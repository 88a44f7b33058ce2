// SPDX-License-Identifier: Apache-2.0
#include "ads/ads.h"

#include "platform/ads/ad_networks.h"

namespace bd {

// Registers the networks' own types first, then each advert type of the game under its class name.
// AdPlaceholder precedes the icon and native types, which name it as their base.
void registerAdTypes() {
  registerAdNetworks();
  Registry& r = Registry::get();
  r.add<PluginsInitialization>("PluginsInitialization");
  r.add<AdPlugin>("AdPlugin");
  r.add<RewardedVideo>("RewardedVideo");
  r.add<showBanner>("showBanner");
  r.add<HideNative>("HideNative");
  r.add<ShowAds>("ShowAds");
  r.add<AdPlaceholder>("AdPlaceholder");
  r.add<AdPluginIconAd>("AdPluginIconAd");
  r.add<AdPluginNativeAd>("AdPluginNativeAd");
  r.add<KestrelAdsManager>("KestrelAdsManager");
  r.add<AppOpenAdManager>("AppOpenAdManager");
}

}  // namespace bd
