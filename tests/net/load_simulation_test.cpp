// SPDX-License-Identifier: Apache-2.0
// The services at a million players, timed by the game's own PollTimer over a simulated day: with
// a shared cache in front the origin stays under 50 requests a second at the busiest minute, and a
// one-hour outage of the origin brings no stampede when it ends (the busiest minute after it is at
// most 3 times the day's mean). The figures are counted, not timed: the same seed gives the same.
#include "load_simulation.h"

#include <gtest/gtest.h>

#include <iostream>

namespace busdrive_services {
namespace {

TEST(MillionPlayers, ACacheKeepsTheOriginUnder50RequestsAndAnOutageEndsWithoutAStampede) {
  SimTable t;
  SimConfig c;  // a million players, the game's own timings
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

  EXPECT_GT(t.direct.originMean, 100.0);  // the day has real traffic: a cache has something to do
  EXPECT_LT(t.cached.originPeak, 50.0);
  EXPECT_LE(t.directOutage.recoveryPeak, 3.0 * t.direct.originMean);
  EXPECT_LE(t.cachedOutage.recoveryPeak, 3.0 * t.cached.originMean);
  // During the outage the backoff keeps the failing players from hammering the origin, as retries
  // every 5 s would.
  EXPECT_LT(3.0 * t.directOutage.outagePeak, t.naiveOutage.outagePeak);
}

}  // namespace
}  // namespace busdrive_services
