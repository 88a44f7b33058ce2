#include "remote/remote_config.h"

namespace bd {

void RemoteConfig::describe(TypeBuilder<RemoteConfig>& t) {
  t.staticField("is_initialized", &RemoteConfig::is_initialized)
      .staticField("AppOpen", &RemoteConfig::AppOpen)
      .staticField("play_interstitial", &RemoteConfig::play_interstitial)
      .staticField("interstitial_countdown", &RemoteConfig::interstitial_countdown);
}

}  // namespace bd
