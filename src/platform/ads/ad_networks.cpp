// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/ad_networks.h"

namespace bd {

// Ties the separate advert parts together: readable text for their records, type registration, and
// calls that address the overlay, both networks, the scheduler and the settings as one.
std::string AdError::text() const {
  // An empty message with a code other than 0 still counts as an error and yields, for code 3, "
  // (code 3)".
  if (message.empty() && code == 0) return {};
  return message + " (code " + std::to_string(code) + ")";
}

std::string AdPlacement::text() const {
  return placementName + " reward: " + rewardName + " " + std::to_string(rewardAmount);
}

void AdPlacement::describe(TypeBuilder<AdPlacement>& t) {
  t.field("placementName", &AdPlacement::placementName)
      .field("rewardName", &AdPlacement::rewardName)
      .field("rewardAmount", &AdPlacement::rewardAmount);
}

void registerAdNetworks() {
  Registry& r = Registry::get();
  r.add<AdNetworkHost>("AdNetworkHost");
  r.add<AdPlacement>("AdPlacement");
  r.addEnum<AppState>("AppState", {{"Background", 0}, {"Foreground", 1}});
  r.addEnum<AdPosition>("AdPosition", {{"Top", 0}, {"Bottom", 1}});
}

namespace ad_networks {

void resetForTests() {
  // Takes a shown advert down without calling its close handler, unlike FullScreenAdvert::close().
  FullScreenAdvert::reset();
  MediationNetwork::get().reset();
  AppOpenNetwork::reset();
  AdScheduler::get().reset();
  AdNetworkSettings::reset();
}

std::string showingKind() {
  if (!FullScreenAdvert::showing()) return {};
  // The overlay is common to both networks, so whatever is not app-open must be the mediation
  // network's to name.
  if (AppOpenNetwork::showing()) return "app-open";
  return MediationNetwork::get().showingKind();
}

void frameWhileGameHeld(double realSeconds) { AdScheduler::get().tickAlone(realSeconds); }

}  // namespace ad_networks
}  // namespace bd
