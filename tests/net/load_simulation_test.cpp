// SPDX-License-Identifier: Apache-2.0
// The services at a million players, timed by the game's own PollTimer over a simulated day: with
// a shared cache in front the origin stays under 50 requests a second at the busiest minute, and a
// one-hour outage of the origin brings no stampede when it ends (the busiest minute after it is at
// most 3 times the day's mean). The figures are counted, not timed: the same seed gives the same.
#include "load_simulation.h"

#include <gtest/gtest.h>

#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define BD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BD_SANITIZED 1
#endif
#endif

namespace busdrive_services {
namespace {

// The instrumented tree looks for faults in the simulation, not for its figures: a tenth of the
// players keeps it short there (the goals hold at any size: the cached origin does not grow with
// the players, and the outage's ratio does not depend on their number).
#ifdef BD_SANITIZED
constexpr std::int64_t kPlayers = 100000;
#else
constexpr std::int64_t kPlayers = 1000000;
#endif

TEST(MillionPlayers, ACacheKeepsTheOriginUnder50RequestsAndAnOutageEndsWithoutAStampede) {
  SimTable t;
  SimConfig c;  // the game's own timings
  c.players = kPlayers;
  t.direct = simulate(c);
  c.cdn = true;
  t.cached = simulate(c);
  c.outageSeconds = 3600;
  t.cachedOutage = simulate(c);
  c.cdn = false;
  t.directOutage = simulate(c);
  c.naiveClient = true;
  t.naiveOutage = simulate(c);
  std::cout << formatTable(t, c.players);

  EXPECT_GT(t.direct.originMean, kPlayers / 10000.0);  // the day has real traffic: a cache has something to do
  EXPECT_LT(t.cached.originPeak, 50.0);
  EXPECT_LE(t.directOutage.recoveryPeak, 3.0 * t.direct.originMean);
  EXPECT_LE(t.cachedOutage.recoveryPeak, 3.0 * t.cached.originMean);
  // During the outage the backoff keeps the failing players from hammering the origin, as retries
  // every 5 s would.
  EXPECT_LT(3.0 * t.directOutage.outagePeak, t.naiveOutage.outagePeak);
}

}  // namespace
}  // namespace busdrive_services
