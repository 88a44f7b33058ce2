// SPDX-License-Identifier: Apache-2.0
#include "ads/plugins_initialization.h"

#include "platform/store/settings_store.h"

namespace bd {

void PluginsInitialization::designAnalytics(std::string) {}

void PluginsInitialization::onCreate() {
  isPluginInitialized = true;
  // Easy and Normal are always open; the difficulty screen reads "isUnlocked" + the name.
  SettingsStore::instance().setString("isUnlockedNormal", "true");
  // The unlocks are stored as the text "true", not a number, so a reader has to compare strings.
  SettingsStore::instance().setString("isUnlockedEasy", "true");
}

void PluginsInitialization::describe(TypeBuilder<PluginsInitialization>& t) {
  t.staticField("isPluginInitialized", &PluginsInitialization::isPluginInitialized)
      .staticField("isRewarded", &PluginsInitialization::isRewarded)
      .staticField("isConsent", &PluginsInitialization::isConsent)
      .staticOp("designAnalytics", &PluginsInitialization::designAnalytics);
}

}  // namespace bd
