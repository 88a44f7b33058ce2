#include "ads/ad_placeholders.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace bd {

// ---- icon and native placeholders -------------------------------------------------------------

void AdPluginIconAd::onActivate() {
  if (AdPlugin::Instance() && PluginsInitialization::isPluginInitialized)
    log::info("Show Ad Icon " + std::to_string(sceneIndex));
}

void AdPluginIconAd::onDeactivate() {
  if (AdPlugin::Instance()) log::info("Disable Ad Icon " + std::to_string(sceneIndex));
}

// Disabling the behaviour runs onDeactivate, which writes the line once.
void AdPluginIconAd::Disable() {
  if (enabled()) setEnabled(false);
}

void AdPluginIconAd::describe(TypeBuilder<AdPluginIconAd>& t) {
  t.field("sceneIndex", &AdPluginIconAd::sceneIndex).field("show", &AdPluginIconAd::show).op("Disable", &AdPluginIconAd::Disable);
}

void AdPluginNativeAd::onActivate() {
  if (AdPlugin::Instance() && PluginsInitialization::isPluginInitialized)
    log::info("Show Native Ad " + std::to_string(sceneIndex));
}

void AdPluginNativeAd::onDeactivate() {
  if (AdPlugin::Instance()) log::info("Disable Native Ad " + std::to_string(sceneIndex));
}

void AdPluginNativeAd::Disable() {
  if (enabled()) setEnabled(false);
}

void AdPluginNativeAd::describe(TypeBuilder<AdPluginNativeAd>& t) {
  t.field("sceneIndex", &AdPluginNativeAd::sceneIndex)
      .field("show", &AdPluginNativeAd::show)
      .op("Disable", &AdPluginNativeAd::Disable);
}

// ---- banner placement -------------------------------------------------------------------------

void showBanner::onActivate() {
  if (PluginsInitialization::isPluginInitialized) {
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
  for (AdPluginIconAd* icon : findObjectsOfType<AdPluginIconAd>())
    if (icon->isActiveAndEnabled()) icon->Disable();
  for (AdPluginNativeAd* native : findObjectsOfType<AdPluginNativeAd>())
    if (native->isActiveAndEnabled()) native->Disable();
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
