#pragma once
// SPDX-License-Identifier: Apache-2.0
// How the simulated advert networks behave, steered by the tests and the headless driver:
// whether loads fill, how long a load takes, how long a shown advert counts down, in which order
// a finished rewarded video reports its rewarded and closed events, and the offset of the local
// clock that the app-open advert's 4-hour life is measured on.
#include <chrono>
#include <string>
#include <string_view>

namespace bd {

class EnginePart;

// The order of the rewarded and closed events when a rewarded video is closed after its end.
enum class RewardEventOrder {
  RewardThenClose = 0,  // "reward-close"
  CloseThenReward = 1,  // "close-reward"
  CloseOnly = 2,        // "close-only": the closed event and no reward
};

class AdNetworkSettings {
 public:
  static EnginePart enginePart();
  // Every load fills (true) or none does (false).
  static void setFill(bool fills);
  // The share of loads that fill, 0..1; a fixed pseudo-random sequence decides each load, so
  // runs repeat.
  static void setFillRate(double rate);
  static double fillRate();
  // Draws the outcome of one load.
  static bool nextLoadFills();

  // Seconds of real time between a load request and its answer (default 1).
  static void setLatency(double seconds);
  static double latency();

  // Seconds of real time a shown advert counts down before it may be closed as finished.
  static void setInterstitialSeconds(double seconds);  // default 5
  static double interstitialSeconds();
  static void setRewardedSeconds(double seconds);  // default 15
  static double rewardedSeconds();
  static void setAppOpenSeconds(double seconds);  // default 5
  static double appOpenSeconds();

  static void setRewardOrder(RewardEventOrder order);
  static RewardEventOrder rewardOrder();
  // Reads "reward-close", "close-reward" or "close-only"; false for anything else.
  static bool parseRewardOrder(std::string_view text, RewardEventOrder& out);
  static const char* rewardOrderName(RewardEventOrder order);

  // Back to the defaults (tests).
  static void reset();
};

// The local clock of the advert networks: the system clock plus an offset, so a test or the
// driver can move 4 hours on without waiting.
class AdClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint now();
  static void setOffset(std::chrono::seconds offset);
  static void advance(std::chrono::seconds by);
  static std::chrono::seconds offset();
};

}  // namespace bd
