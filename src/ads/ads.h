#pragma once
// SPDX-License-Identifier: Apache-2.0
// Advertising: the advert facade screens ask through (AdPlugin), the start-up flags
// (PluginsInitialization), the rewarded-video request and button (RewardedVideo), the banner,
// native and icon placements, and the two advert managers: the mediation manager
// (KestrelAdsManager: interstitials and rewarded videos) and the app-open and banner manager
// (AppOpenAdManager). They run on the simulated networks of platform/ads.
#include "ads/ad_placeholders.h"
#include "ads/ad_plugin.h"
#include "ads/app_open_ad_manager.h"
#include "ads/interstitial_rule.h"
#include "ads/kestrel_ads_manager.h"
#include "ads/plugins_initialization.h"
#include "ads/rewarded_request.h"
#include "ads/rewarded_video.h"

namespace bd {

// Registers every advert type of the game (and the networks' own types) with the registry.
void registerAdTypes();

}  // namespace bd
