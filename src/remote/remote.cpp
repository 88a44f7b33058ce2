// SPDX-License-Identifier: Apache-2.0
#include "remote/remote.h"

#include "platform/services/remote_services.h"
#include "platform/store/settings_store.h"
#include "remote/promotion_button.h"
#include "remote/remote_config.h"
#include "remote/service_listeners.h"
#include "remote/xpromotion.h"

namespace bd {

// Adds the service types first, then the game's remote behaviours under the names by which the
// registry finds them, and gives crash reporting a consent callback. The callback reads the
// setting afresh on each call, so a changed choice counts from the next one; a value other than 1
// allows reports.
void registerRemoteTypes() {
  registerRemoteServiceTypes();
  Registry& r = Registry::get();
  r.add<RemoteConfig>("RemoteConfig");
  r.add<Xpromo_campaigns>("Xpromo_campaigns");
  r.add<Xpromo_campaignsList>("Xpromo_campaignsList");
  r.add<XPromotion>("XPromotion");
  r.add<UpdateManager>("UpdateManager");
  r.add<CPPluginInitializer>("CPPluginInitializer");
  r.add<CPPlugin>("CPPlugin");
  r.add<PushNotifications>("PushNotifications");
  r.add<CrashReportingInit>("CrashReportingInit");
  r.add<MediationEventManager>("MediationEventManager");
  // The player who declined the advert consent ("NoAdsAllow" 1) sends no crash reports either.
  CrashReporter::consent = [] { return SettingsStore::instance().getInt("NoAdsAllow") != 1; };
}

}  // namespace bd
