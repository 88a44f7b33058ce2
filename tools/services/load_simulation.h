#pragma once
// SPDX-License-Identifier: Apache-2.0
// The services' load at a million players: a day of play simulated second by second, each player's
// requests timed by the game's own PollTimer (poll_timer.h), so the figures are those of the code
// that ships. Players start their sessions as a day's play goes (few at night, most in the
// evening); each session asks for the remote configuration, the campaign picture once a day, the
// promotion archive once a week, polls its push feed while it lasts, and now and then puts a crash
// report. The origin's load is counted with and without a shared cache (a CDN of `edges` caches,
// each keeping a document for the lifetime the sample nginx site gives it, serving a stale copy
// when the origin fails and asking it again 10 s later), and with a one-hour outage of the origin.
#include <cstdint>
#include <string>
#include <vector>

namespace busdrive_services {

struct SimConfig {
  std::int64_t players = 1000000;
  bool cdn = false;
  int edges = 20;
  // The origin fails every request in [outageStart, outageStart + outageSeconds); none when 0.
  int outageStart = 19 * 3600;
  int outageSeconds = 0;
  // The client's timing: the game's own values unless a run asks for others (to show what they buy).
  bool naiveClient = false;  // no jitter, no backoff: every retry 5 s later
  std::uint64_t seed = 1;
};

struct SimResult {
  double originMean = 0;          // requests a second over the day
  double originPeak = 0;          // the busiest minute, in requests a second
  double recoveryPeak = 0;        // the busiest minute of the hour after the outage
  double outagePeak = 0;          // the busiest minute of the outage (requests that failed)
  double edgeMean = 0;            // requests a second answered by the shared cache
  double clientMean = 0;          // requests a second the players made
  std::int64_t requests = 0;      // made by the players in all
  std::vector<std::int64_t> originPerSecond;
};

SimResult simulate(const SimConfig& config);

// The table of the four runs (without and with a cache, without and with an outage) at `players`.
struct SimTable {
  SimResult direct, cached, directOutage, cachedOutage, naiveOutage;
};
SimTable simulateDay(std::int64_t players, std::uint64_t seed = 1);
std::string formatTable(const SimTable& t, std::int64_t players);

}  // namespace busdrive_services
