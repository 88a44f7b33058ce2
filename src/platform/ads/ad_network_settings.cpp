// SPDX-License-Identifier: Apache-2.0
#include "platform/ads/ad_network_settings.h"

#include "platform/core/installed.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace bd {
namespace {

// Holds the knobs of the simulated advert networks and the shifted clock they measure time on.
// Setters force values into range before storing them, so readers need no checks of their own.
// AdNetworkSettings and AdClock share this one engine-made object, which must exist before either
// is used. Each field is atomic by itself, but a group of them is not changed as one step.
struct Settings {
  std::atomic<double> fillRate{1.0};
  std::atomic<double> latency{1.0};
  std::atomic<double> interstitial{5.0};
  std::atomic<double> rewarded{15.0};
  std::atomic<double> appOpen{5.0};
  std::atomic<int> order{static_cast<int>(RewardEventOrder::RewardThenClose)};
  std::atomic<std::int64_t> clockOffset{0};  // seconds
  std::atomic<std::uint64_t> fillSeed{0x9E3779B97F4A7C15ull};
};

Installed<Settings> g_settings;  // made by the engine

Settings& settings() { return *g_settings; }

}  // namespace

EnginePart AdNetworkSettings::enginePart() { return g_settings.make(); }

namespace {

// Written so that NaN fails the comparison and becomes 0, as negatives do; 7200 becomes 3600.
double clampSeconds(double s) { return (s >= 0.0) ? std::min(s, 3600.0) : 0.0; }

}  // namespace

void AdNetworkSettings::setFill(bool fills) { setFillRate(fills ? 1.0 : 0.0); }

void AdNetworkSettings::setFillRate(double rate) {
  // 1.7 is stored as 1, while -0.2 and NaN are stored as 0.
  settings().fillRate = (rate >= 0.0) ? std::min(rate, 1.0) : 0.0;
}

double AdNetworkSettings::fillRate() { return settings().fillRate; }

bool AdNetworkSettings::nextLoadFills() {
  const double rate = settings().fillRate;
  // Rates of 1 and 0 answer without a draw, so they do not move the sequence on for later loads.
  if (rate >= 1.0) return true;
  if (rate <= 0.0) return false;
  // splitmix64: a short, fixed sequence, the same on every run.
  std::uint64_t z = (settings().fillSeed += 0x9E3779B97F4A7C15ull);
  // The multiplications wrap modulo 2^64, which is well defined for unsigned integers and part of
  // the mixing.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeping the top 53 bits gives a value from 0 up to but not including 1 that a double holds
  // exactly. A draw of 0.5 fills at rate 0.6 but not at rate 0.5.
  return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53) < rate;
}

void AdNetworkSettings::setLatency(double seconds) { settings().latency = clampSeconds(seconds); }
double AdNetworkSettings::latency() { return settings().latency; }

void AdNetworkSettings::setInterstitialSeconds(double s) { settings().interstitial = clampSeconds(s); }
double AdNetworkSettings::interstitialSeconds() { return settings().interstitial; }
void AdNetworkSettings::setRewardedSeconds(double s) { settings().rewarded = clampSeconds(s); }
double AdNetworkSettings::rewardedSeconds() { return settings().rewarded; }
void AdNetworkSettings::setAppOpenSeconds(double s) { settings().appOpen = clampSeconds(s); }
double AdNetworkSettings::appOpenSeconds() { return settings().appOpen; }

void AdNetworkSettings::setRewardOrder(RewardEventOrder order) { settings().order = static_cast<int>(order); }
RewardEventOrder AdNetworkSettings::rewardOrder() { return static_cast<RewardEventOrder>(settings().order.load()); }

// Compares with the names rewardOrderName gives, so the two cannot drift apart, but a new order
// must also join this list. The match is exact, and `out` is left untouched on failure.
bool AdNetworkSettings::parseRewardOrder(std::string_view text, RewardEventOrder& out) {
  for (RewardEventOrder o : {RewardEventOrder::RewardThenClose, RewardEventOrder::CloseThenReward,
                             RewardEventOrder::CloseOnly})
    if (text == rewardOrderName(o)) {
      out = o;
      return true;
    }
  return false;
}

const char* AdNetworkSettings::rewardOrderName(RewardEventOrder order) {
  switch (order) {
    case RewardEventOrder::RewardThenClose: return "reward-close";
    case RewardEventOrder::CloseThenReward: return "close-reward";
    case RewardEventOrder::CloseOnly: return "close-only";
  }
  return "reward-close";
}

// Repeats the initial values in Settings, so change both together. Restoring fillSeed makes the
// fill sequence start over.
void AdNetworkSettings::reset() {
  Settings& s = settings();
  s.fillRate = 1.0;
  s.latency = 1.0;
  s.interstitial = 5.0;
  s.rewarded = 15.0;
  s.appOpen = 5.0;
  s.order = static_cast<int>(RewardEventOrder::RewardThenClose);
  s.clockOffset = 0;
  s.fillSeed = 0x9E3779B97F4A7C15ull;
}

AdClock::TimePoint AdClock::now() {
  return std::chrono::system_clock::now() + std::chrono::seconds(settings().clockOffset.load());
}

void AdClock::setOffset(std::chrono::seconds offset) { settings().clockOffset = offset.count(); }
// Adds to the offset where setOffset replaces it: two calls with 14400 seconds move the clock 8
// hours on.
void AdClock::advance(std::chrono::seconds by) { settings().clockOffset += by.count(); }
std::chrono::seconds AdClock::offset() { return std::chrono::seconds(settings().clockOffset.load()); }

}  // namespace bd
