// SPDX-License-Identifier: Apache-2.0
#include "platform/services/poll_timer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace bd {

// Computes waits from a timing rule, a count of failures in a row and a seeded generator; it keeps
// no clock, so callers add the wait to their own time. afterFailure() lengthens the backoff and
// afterSuccess() clears it.
PollTimer::PollTimer(PollTiming timing, std::uint64_t seed) : m_timing(timing), m_state(seed) {}

double PollTimer::unit() {
  // splitmix64: small state, good spread, the same sequence for the same seed.
  std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The top 53 bits divided by 2^53 fit a double exactly, so the result stays below 1.
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double PollTimer::spread(double seconds) { return seconds * (1.0 + m_timing.jitter * (2.0 * unit() - 1.0)); }

double PollTimer::first(double soonest) { return soonest + m_timing.jitter * m_timing.intervalSeconds * unit(); }

double PollTimer::afterSuccess(long maxAgeSeconds) {
  m_failures = 0;
  return spread(std::max(m_timing.intervalSeconds, static_cast<double>(std::max(maxAgeSeconds, 0L))));
}

double PollTimer::afterFailure(long retryAfterSeconds) {
  const int doublings = std::min(m_failures, 30);
  ++m_failures;
  // With a first retry of 30 s and a cap of 3600 s the waits are 30, 60, 120 and so on; the eighth
  // failure would give 3840 and is capped. The spread comes after the cap, so a wait can reach
  // 4320 s at a jitter of 0.2.
  const double backoff = std::min(m_timing.capSeconds, m_timing.firstRetrySeconds * std::ldexp(1.0, doublings));
  const double wait = spread(backoff);
  if (retryAfterSeconds < 0 || static_cast<double>(retryAfterSeconds) <= wait) return wait;
  return static_cast<double>(retryAfterSeconds) * (1.0 + 2.0 * m_timing.jitter * unit());
}

std::uint64_t freshSeed() {
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

}  // namespace bd
