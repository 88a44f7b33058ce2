// SPDX-License-Identifier: Apache-2.0
// What a server says about time and caching is read without trusting it, and the one timing rule
// of periodic requests spreads, backs off and waits as it says.
#include "platform/net/http_headers.h"
#include "platform/services/poll_timer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bd::test {
namespace {

TEST(ServerTimes, RetryAfterIsClampedOrAbsent) {
  const std::int64_t now = 1700000000;  // 2023-11-14 22:13:20 UTC
  const struct {
    const char* value;
    long seconds;
  } cases[] = {
      {"120", 120},
      {" 7 ", 7},
      {"0", 0},
      {"9223372036854775807", 86400},  // overflowed a signed multiplication before
      {"18446744073709551616", 86400},
      {"99999999999999999999999999999999", 86400},
      {"-5", -1},
      {"1e9", -1},
      {"soon", -1},
      {"", -1},
      {"Tue, 14 Nov 2023 22:15:20 GMT", 120},  // a date two minutes on
      {"Tue, 14 Nov 2023 20:00:00 GMT", 0},    // a date gone by
      {"Fri, 31 Dec 9999 23:59:59 GMT", 86400},
  };
  for (const auto& c : cases) EXPECT_EQ(http::parseRetryAfter(c.value, now), c.seconds) << "'" << c.value << "'";
}

TEST(ServerTimes, CacheControlKeepsOnlyWhatItUnderstands) {
  const struct {
    const char* value;
    long maxAge;
    bool noCache, noStore;
  } cases[] = {
      {"max-age=60", 60, false, false},
      {"public, max-age=0, s-maxage=60", 0, false, false},
      {"no-cache", -1, true, false},
      {"No-Store, MAX-AGE=5", 5, false, true},
      {"max-age=\"30\"", 30, false, false},
      {"max-age=9223372036854775807000", 604800, false, false},
      {"max-age=-1", -1, false, false},
      {"max-age=", -1, false, false},
      {"max-age=12abc", -1, false, false},
      {"", -1, false, false},
  };
  for (const auto& c : cases) {
    const http::CacheControl cc = http::parseCacheControl(c.value);
    EXPECT_EQ(cc.maxAge, c.maxAge) << c.value;
    EXPECT_EQ(cc.noCache, c.noCache) << c.value;
    EXPECT_EQ(cc.noStore, c.noStore) << c.value;
  }
}

TEST(ServerTimes, ContentRangeMustAddUp) {
  const struct {
    const char* value;
    bool valid;
    std::int64_t first, last, total;
  } cases[] = {
      {"bytes 0-99/200", true, 0, 99, 200},
      {"bytes 100-199/*", true, 100, 199, -1},
      {"bytes 100-199/150", false, 0, 0, 0},
      {"bytes 9-3/20", false, 0, 0, 0},
      {"bytes */200", false, 0, 0, 0},
      {"items 0-1/2", false, 0, 0, 0},
      {"bytes 0-9999999999999999999999/1", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const http::ContentRange r = http::parseContentRange(c.value);
    EXPECT_EQ(r.valid, c.valid) << c.value;
    if (c.valid) {
      EXPECT_EQ(r.first, c.first) << c.value;
      EXPECT_EQ(r.last, c.last) << c.value;
      EXPECT_EQ(r.total, c.total) << c.value;
    }
  }
}

TEST(PollTiming, WaitsAreSpreadBackedOffCappedAndNeverShorterThanTheServerAsks) {
  const PollTiming timing{60.0, 10.0, 300.0, 0.2};
  PollTimer timer(timing, 7);
  for (int i = 0; i < 1000; ++i) {
    const double w = timer.afterSuccess();
    ASSERT_GE(w, 48.0);
    ASSERT_LE(w, 72.0);
  }
  EXPECT_GE(timer.afterSuccess(600), 480.0);  // a document's longer lifetime wins
  // Failures: 10, 20, 40, ... up to 300, each ±20 %; a success starts over.
  const double expected[] = {10, 20, 40, 80, 160, 300, 300};
  for (double e : expected) {
    const double w = timer.afterFailure();
    EXPECT_GE(w, e * 0.8);
    EXPECT_LE(w, e * 1.2);
  }
  EXPECT_EQ(timer.failures(), 7);
  timer.afterSuccess();
  EXPECT_LE(timer.afterFailure(), 12.0);
  // A Retry-After longer than the backoff is the least wait, lengthened by at most 40 %.
  for (int i = 0; i < 200; ++i) {
    const double w = timer.afterFailure(3600);
    ASSERT_GE(w, 3600.0);
    ASSERT_LE(w, 3600.0 * 1.4);
  }
  // The same seed, the same waits; players with other seeds spread over the whole range.
  PollTimer a(timing, 42), b(timing, 42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.afterFailure(), b.afterFailure());
  int low = 0, high = 0;
  for (std::uint64_t seed = 0; seed < 1000; ++seed) {
    const double w = PollTimer(timing, seed).afterSuccess();
    low += w < 54.0;
    high += w > 66.0;
  }
  EXPECT_GT(low, 150);
  EXPECT_GT(high, 150);
}

}  // namespace
}  // namespace bd::test
