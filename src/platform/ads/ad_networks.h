#pragma once
// SPDX-License-Identifier: Apache-2.0
// The simulated advert networks the game's advert managers run on: an ad-mediation network
// (interstitials, rewarded videos, a bottom banner) and an app-open network (app-open adverts,
// the top banner, app-state changes). Nothing is fetched: loads answer after a set latency and
// fill as set, and a shown advert is drawn as UI over the game with a countdown and a close
// control. The app key and the ad-unit identifiers are whatever the scene sets.
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_records.h"
#include "platform/ads/ad_scheduler.h"
#include "platform/ads/app_open_network.h"
#include "platform/ads/mediation_network.h"

namespace bd {

// Registers the networks' types (the host behaviour, the placement record, the enums).
void registerAdNetworks();

namespace ad_networks {
// Both networks back to a fresh start: no loads pending, no advert on screen, no subscriptions,
// default settings and clock (tests).
void resetForTests();
// What is on screen now, for the driver's state: "", "interstitial", "rewarded" or "app-open".
std::string showingKind();
// Runs the networks for a frame in which the game is held still behind a full-screen advert (no
// game frame runs, so the host object does not tick them): `realSeconds` pass on their clock,
// due answers arrive and the advert's countdown moves on.
void frameWhileGameHeld(double realSeconds);
}  // namespace ad_networks

}  // namespace bd
