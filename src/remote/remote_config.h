#pragma once
// SPDX-License-Identifier: Apache-2.0
// The remote configuration of the game: RemoteConfig starts the remote configuration service once
// per run, registers the in-app defaults, fetches, and copies the values into the process-wide
// values the advert rules, the in-level countdown, the cross-promotion panel and the low-quality
// switch read. It also listens to the push-message service. Its object survives scene loads.
// The process-wide values keep their start values until the fetch result is applied.
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"
#include "progress/game_state.h"
#include "platform/services/push_service.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/service_task.h"

#include <memory>
#include <string>

namespace bd {

class RemoteConfig : public Behaviour {
 public:
  static inline InstanceRef<RemoteConfig> instance;  // the one kept for the run
  // Kept in the game state (see game_state.h).
  static inline bool& is_initialized = gameState.remote.is_initialized;
  static inline bool& AppOpen = gameState.remote.AppOpen;
  static inline bool& play_interstitial = gameState.remote.play_interstitial;
  // Seconds of play before the in-level interstitial.
  static inline int& interstitial_countdown = gameState.remote.interstitial_countdown;

  std::string AppopenRemoteString = "KVT045_appopen_flag";
  std::string _interstitial_countdownRemoteString = "KVT021_interstitial_countdown";
  std::string play_interstitialRemoteString = "KVT021_play_interstitial";
  std::string current_campaignRemoteString = "KVT021_current_campaign";
  std::string xpromo_campaignsRemoteString = "KVT021_xpromo_campaigns";
  std::string LowQualtyKey = "KVT021_lowhq";
  Json defaults;  // key → boxed default, handed to the service

  void iniliaze();
  std::shared_ptr<ServiceTask> FetchDataAsync();
  void FetchComplete(ServiceTask& fetchTask);
  ConfigValue getRemoteValue(const std::string& key);
  void OnTokenReceived(std::string sender, std::string token);
  void OnMessageReceived(std::string sender, PushMessage message);

  void onCreate() override;
  void onFirstActive() override;
  void onDestroy() override;
  static void describe(TypeBuilder<RemoteConfig>& t);

 private:
  void onDependencies(int status);
  void applyValues();
};

// The remote integer: the double view truncated toward zero, held to the range of an int
// (not-a-number reads 0).
int truncateToInt(double v);

}  // namespace bd
