#pragma once
// SPDX-License-Identifier: Apache-2.0
// When to ask a server again: the one timing rule of every periodic request the game makes (push
// polls, crash report uploads, the promotion archive's retries), and the timing code the load
// simulation drives for a million players.
//   - After an answer: the interval, or the document's max-age when that is longer.
//   - After a failure: the first retry's wait, doubled after each further failure, up to the cap;
//     a server's Retry-After (429, 503; already clamped by http_headers.h) is the least wait.
//   - Every wait is spread by ±`jitter` (a fraction) so that players who failed together do not
//     come back together; a Retry-After is only ever lengthened (by up to 2 × jitter).
// Seconds are the caller's clock's. The random source is the timer's own (seeded), so the same
// seed gives the same waits.
#include <cstdint>

namespace bd {

struct PollTiming {
  double intervalSeconds = 30.0;
  double firstRetrySeconds = 30.0;
  double capSeconds = 900.0;
  double jitter = 0.2;
};

class PollTimer {
 public:
  explicit PollTimer(PollTiming timing = {}, std::uint64_t seed = 0);

  // The wait before the first request (spread over one interval's jitter, at least `soonest`).
  double first(double soonest);
  double afterSuccess(long maxAgeSeconds = -1);
  double afterFailure(long retryAfterSeconds = -1);
  int failures() const { return m_failures; }
  const PollTiming& timing() const { return m_timing; }

 private:
  double unit();  // uniform in [0, 1)
  double spread(double seconds);

  PollTiming m_timing;
  std::uint64_t m_state;
  int m_failures = 0;
};

// A seed that differs between runs and devices (the game's timers use it).
std::uint64_t freshSeed();

}  // namespace bd
