#include "remote/remote.h"

#include "remote/remote_config.h"
#include "remote/xpromotion.h"

namespace bd {

void registerRemoteTypes() {
  Registry& r = Registry::get();
  r.add<RemoteConfig>("RemoteConfig");
  r.add<Xpromo_campaigns>("Xpromo_campaigns");
  r.add<Xpromo_campaignsList>("Xpromo_campaignsList");
  r.add<XPromotion>("XPromotion");
}

}  // namespace bd
