// SPDX-License-Identifier: Apache-2.0
#include "ads/ad_placeholders.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace bd {

// ---- icon and native placeholders -------------------------------------------------------------

void AdPlaceholder::onActivate() {
  // The line needs both a facade and the start-up flag, while onDeactivate needs just the facade.
  // A placeholder shown before the flag is set can therefore log its disable line with no show
  // line before it.
  if (AdPlugin::Instance() && PluginsInitialization::isPluginInitialized)
    log::info(m_shown + std::to_string(sceneIndex));
}

void AdPlaceholder::onDeactivate() {
  if (AdPlugin::Instance()) log::info(m_disabled + std::to_string(sceneIndex));
}

// Disabling the behaviour runs onDeactivate, which writes the line once.
void AdPlaceholder::Disable() {
  // The enabled() test makes a repeated call do nothing.
  if (enabled()) setEnabled(false);
}

void AdPlaceholder::describe(TypeBuilder<AdPlaceholder>& t) {
  t.field("sceneIndex", &AdPlaceholder::sceneIndex).field("show", &AdPlaceholder::show).op("Disable", &AdPlaceholder::Disable);
}

// ---- banner placement -------------------------------------------------------------------------

void showBanner::onActivate() {
  if (PluginsInitialization::isPluginInitialized) {
    // With the start-up flag unset, the banner is neither shown nor hidden, but the
    // cross-promotion step further down still runs because it stands outside this check.
    if (AdPlugin* facade = AdPlugin::Instance()) {
      if (isBanner)
        facade->ShowBanner(Index);
      else
        facade->HideBanner();
    }
  }
  if (CheckCrossPromotionOnGamePlay) startRoutine(disablePlaceholders());
}

Routine showBanner::disablePlaceholders() {
  co_await waitSeconds(0.5f);
  // The search runs after the wait, so it covers the placeholders present at that moment,
  // including those that appeared during the half second. Inactive ones are skipped.
  for (AdPlaceholder* placeholder : findObjectsOfType<AdPlaceholder>())
    if (placeholder->isActiveAndEnabled()) placeholder->Disable();
}

void showBanner::describe(TypeBuilder<showBanner>& t) {
  t.field("isBanner", &showBanner::isBanner)
      .field("CheckCrossPromotionOnGamePlay", &showBanner::CheckCrossPromotionOnGamePlay)
      .field("Index", &showBanner::Index);
}

void HideNative::onActivate() {
  if (AdPlugin* facade = AdPlugin::Instance()) facade->HideNative(Index);
}

void HideNative::describe(TypeBuilder<HideNative>& t) { t.field("Index", &HideNative::Index); }

void ShowAds::describe(TypeBuilder<ShowAds>& t) { t.field("index", &ShowAds::index).op("TestingAd", &ShowAds::TestingAd); }

}  // namespace bd
