// SPDX-License-Identifier: Apache-2.0
#include "ads/interstitial_rule.h"

#include "ads/ad_plugin.h"
#include "ads/plugins_initialization.h"
#include "platform/core/log.h"

namespace bd::interstitial_rule {

// Passes an interstitial request to the facade once the start-up flag is set. True means that a
// facade took the call, not that an advert was displayed.
bool request(int index, bool logWhenOff) {
  if (!PluginsInitialization::isPluginInitialized) {
    if (logWhenOff) log::info("Plugin not initilized...");
    return false;
  }
  AdPlugin* facade = AdPlugin::Instance();
  if (!facade) return false;
  facade->ShowInterstitial(index);
  return true;
}

}  // namespace bd::interstitial_rule
