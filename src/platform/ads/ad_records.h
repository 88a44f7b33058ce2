#pragma once
// SPDX-License-Identifier: Apache-2.0
// The small records the simulated advert networks hand to the game: errors, the rewarded
// placement, paid values, banner sizes and positions. The game only turns errors and placements
// into text for its log lines.
#include "platform/core/registry.h"

#include <cstdint>
#include <string>

namespace bd {

// A load or show failure of either network.
struct AdError {
  int code = 0;
  std::string message;
  // "message (code N)"; empty for an error that carries nothing.
  std::string text() const;
};

// The mediation network's rewarded placement, handed with the rewarded event.
struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
  // "placementName reward: rewardName amount"
  std::string text() const;
  static void describe(TypeBuilder<AdPlacement>& t);
};

// The mediation network's report of one impression (an advert shown).
struct AdImpression {
  std::string adUnit;  // "banner", "interstitial" or "rewarded"
  std::string placement;
};

// What one shown app-open advert earned: a currency code and a value in micros of that currency.
struct AdValue {
  std::string currencyCode;
  std::int64_t value = 0;
};

// The ad-unit kinds the mediation network is initialised with.
enum class MediationAdUnit { Banner = 0, Interstitial = 1, RewardedVideo = 2 };

enum class AdPosition { Top = 0, Bottom = 1 };

// A banner size in device pixels. width kFullWidth stands for the whole screen width.
struct AdSize {
  static constexpr int kFullWidth = -1;
  int width = 320;
  int height = 50;
  bool adaptive = false;
};

// The empty request both networks take for a load.
struct AdRequest {};

enum class ScreenOrientation { Portrait = 0, LandscapeLeft = 1, LandscapeRight = 2 };

}  // namespace bd
