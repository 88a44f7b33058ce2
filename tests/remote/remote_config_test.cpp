// SPDX-License-Identifier: Apache-2.0
// The remote configuration over real HTTP against the services server on loopback.
#include "remote_fixture.h"

#include "app/app.h"
#include "level/timerscript.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device.h"
#include "platform/net/http_cache.h"
#include "remote/remote_config.h"

namespace bd::test {
namespace {

TEST_F(RemoteGame, TheStartValuesHoldUntilTheFirstFetchAndWithoutAServerTheDefaultsFollow) {
  start();
  // The start values (true, 0) differ from the defaults (false, 60), so the checks can tell
  // "nothing applied yet" from "defaults applied".
  EXPECT_TRUE(RemoteConfig::play_interstitial);
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 0);
  EXPECT_FALSE(Analytics::collectionEnabled());
  // The failed fetch also counts as done. Only then do the defaults replace the start values.
  until([this] { return fetchDone(); });
  EXPECT_TRUE(Analytics::collectionEnabled());  // switched on once the services are found
  EXPECT_FALSE(RemoteConfig::play_interstitial);
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 60);
  EXPECT_TRUE(log::contains("Fetch failed for unknown reason"));
  EXPECT_EQ(logLinesWith("Remote configuration: fetch failed (no services server is set)"), 1);
}

TEST_F(RemoteGame, ANetworkSwitchedOffKeepsTheDefaultsAndWaitsForNothing) {
  serve();
  // The served value is the opposite of the default, so the false below shows that the document
  // was never applied.
  remoteDocument(R"({"KVT021_play_interstitial": "true"})");
  Device::overrideNetwork(false);
  start();
  frames(3);  // the dependency check, then the fetch fails at the next frame
  EXPECT_TRUE(fetchDone());
  EXPECT_FALSE(RemoteConfig::play_interstitial);
  EXPECT_EQ(logLinesWith("fetch failed (the network is off)"), 1);
}

TEST_P(RemoteGameOn, AFetchChangesTheValuesTheLevelAndTheNextStart) {
  serve();
  remoteDocument(R"({"KVT021_play_interstitial": "true", "KVT021_interstitial_countdown": 45.9,
                     "KVT045_appopen_flag": true})");
  start();
  until([this] { return fetchDone(); });
  EXPECT_TRUE(RemoteConfig::play_interstitial);
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 45);
  EXPECT_TRUE(log::contains("Fetch completed successfully!"));
  EXPECT_TRUE(log::contains("Remote data loaded and ready (last fetch time "));
  EXPECT_TRUE(log::contains("getremoteintertialTrue"));
  EXPECT_TRUE(log::contains("interstitialAD: False"));

  // The level's advert countdown starts from the fetched value.
  startLevel(5, 0);
  frames(3);
  ASSERT_NE(timerscript::instance, nullptr);
  EXPECT_FLOAT_EQ(timerscript::instance->timeleft, 45.0f);

  EXPECT_EQ(RemoteConfigService::get().info().lastAnswer, "downloaded");

  // The next start with the document unchanged: the server answers 304 and the kept copy holds.
  until([this] { return std::filesystem::exists(data / RemoteConfigService::kStoreFile); });
  restart();
  until([this] { return fetchDone(); });
  EXPECT_EQ(RemoteConfigService::get().info().lastAnswer, "not modified");
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 45);

  // A changed document is downloaded again.
  remoteDocument(R"({"KVT021_play_interstitial": "true", "KVT021_interstitial_countdown": 30})");
  restart();
  until([this] { return fetchDone(); });
  EXPECT_EQ(RemoteConfigService::get().info().lastAnswer, "downloaded");
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 30);

  // The next start, with no server at all, reads the kept values before any fetch.
  until([this] { return readFile(data / RemoteConfigService::kStoreFile).find("\"30\"") != std::string::npos; });
  server.stop();
  ServicesAddress::setForThisRun(std::nullopt);
  restart();
  EXPECT_EQ(RemoteConfigService::get().getValue("KVT021_interstitial_countdown").stringValue, "30");
  until([this] { return fetchDone(); });
  EXPECT_TRUE(RemoteConfig::play_interstitial);
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 30);
}

// A document the server gives a lifetime is not asked for again while it lasts.
TEST_F(RemoteGame, AFreshDocumentCostsNoRequest) {
  serve();
  remoteDocument(R"({"KVT021_interstitial_countdown": 12})");
  start();
  until([this] { return fetchDone(); });
  ASSERT_EQ(RemoteConfigService::get().info().lastAnswer, "downloaded");
  // What the cache keeps, as a server's "Cache-Control: max-age=600" would have made it.
  HttpCache cache(ServicesAddress::cacheFolder());
  auto kept = cache.find(ServicesAddress::resolve(RemoteConfigService::kDocument));
  ASSERT_TRUE(kept);
  kept->maxAge = 600;
  cache.confirm(*kept);
  const std::string address = server.address();
  server.stop();  // nothing answers now: only the kept copy can
  restart();
  ServicesAddress::setForThisRun(address);
  until([this] { return fetchDone(); });
  EXPECT_EQ(RemoteConfigService::get().info().lastAnswer, "cached");
  EXPECT_EQ(RemoteConfig::interstitial_countdown, 12);
}

// Times a server gives are clamped before they are used: the throttle of the largest Retry-After
// ends within a day, and one that is no time at all is the default minute.
TEST_F(RemoteGame, ARetryAfterPastAnyRangeThrottlesForADayAtMost) {
  const struct {
    const char* retryAfter;
    long long atLeast, atMost;  // seconds from now
  } cases[] = {
      {"9223372036854775807", 86000, 86400},
      {"99999999999999999999999999", 86000, 86400},
      {"-1", 55, 60},
      {"soon", 55, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retryAfter);
    TearDown();
    SetUp();
    serve();
    answers(std::string(R"({"/remote_config.json": {"status": 429, "retryAfter": ")") + c.retryAfter + "\"}}");
    start();
    until([this] { return fetchDone(); });
    const long long left = (RemoteConfigService::get().info().throttledEndTime - wallClockMs()) / 1000;
    EXPECT_GE(left, c.atLeast);
    EXPECT_LE(left, c.atMost);
  }
}

TEST_F(RemoteGame, AThrottledFetchSaysUntilWhenAndTheNextFetchDoesNotAsk) {
  serve();
  remoteDocument(R"({"KVT021_play_interstitial": "true"})");
  answers(R"({"/remote_config.json": {"status": 429, "retryAfter": 3600}})");
  start();
  until([this] { return fetchDone(); });
  const ConfigInfo& info = RemoteConfigService::get().info();
  EXPECT_EQ(info.lastFetchStatus, LastFetchStatus::Failure);
  EXPECT_EQ(info.lastFetchFailureReason, FetchFailureReason::Throttled);
  // Times are in milliseconds. The server asks for 3600 seconds and the check requires more than
  // 3500, which leaves 100 seconds of slack for the time between the two stamps.
  EXPECT_GT(info.throttledEndTime, info.fetchTime + 3500 * 1000LL);
  EXPECT_TRUE(log::contains("Fetch throttled until "));
  EXPECT_FALSE(RemoteConfig::play_interstitial);

  // The server would answer now, but the throttle holds: the fetch fails without asking.
  answers("{}");
  auto again = RemoteConfigService::get().fetchAsync(std::chrono::milliseconds(1));
  // One frame is enough because no request goes out: the fetch fails from the stored throttle time
  // alone.
  frames(1);
  EXPECT_TRUE(again->isFaulted());
  EXPECT_EQ(RemoteConfigService::get().info().lastFetchFailureReason, FetchFailureReason::Throttled);
}

// Each row breaks the fetch in a different way, and all must end the same: defaults applied, one
// log line, frames still running.
TEST_F(RemoteGame, ABadServerLeavesTheDefaultsWritesOneLineAndNeverHoldsAFrame) {
  const struct {
    const char* what;
    const char* answer;  // for /remote_config.json; empty: the document as served
    const char* document;
    bool down;
  } cases[] = {
      {"a server that is down", "", "{}", true},
      {"a stall past the timeout", R"({"delaySeconds": 4, "body": "{\"parameters\":{}}"})", "{}", false},
      {"an error status", R"({"status": 500})", "{}", false},
      {"a redirect to a local file", R"({"location": "file:///etc/passwd"})", "{}", false},
      {"a redirect to ftp", R"({"location": "ftp://127.0.0.1/remote_config.json"})", "{}", false},
      {"a body past the size cap", R"({"bodyBytes": 1000000})", "{}", false},
      {"malformed JSON", R"({"body": "{\"parameters\": {\"KVT021_play_interstitial\": tru"})", "{}", false},
      {"a value of the wrong kind", "", R"({"KVT021_play_interstitial": {"on": true}})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one test, so the fixture is taken down and built again by hand to give each
    // row a fresh game and server.
    TearDown();
    SetUp();
    // Must be set after SetUp() and before start(). Half a second is well below the 4 second
    // stall, so that row ends by the timeout and not by the answer.
    RemoteConfigService::get().timeoutSeconds = 0.5;
    serve();
    remoteDocument(c.document);
    if (*c.answer) answers(std::string("{\"/remote_config.json\": ") + c.answer + "}");
    if (c.down) {
      // The address is taken while the server still runs and set again after the stop, so the game
      // has a server to ask but nobody answers there. Without an address the fetch would fail for
      // another reason.
      const std::string address = server.address();
      server.stop();
      ServicesAddress::setForThisRun(address);
    }
    start();
    // Frames go on while the fetch is out: the game waits for nothing.
    const unsigned long long before = Runtime::get().frameCount();
    until([this] { return fetchDone(); });
    EXPECT_GT(Runtime::get().frameCount(), before);
    EXPECT_FALSE(RemoteConfig::play_interstitial);
    EXPECT_EQ(RemoteConfig::interstitial_countdown, 60);
    // Exactly one line, so a failing server neither goes unnoticed nor fills the log.
    EXPECT_EQ(logLinesWith("Remote configuration: fetch failed"), 1);
    EXPECT_TRUE(log::contains("Fetch encountered an error."));
  }
}

TEST_F(RemoteGame, AStalledFetchIsStillPendingWhileFramesRun) {
  serve();
  remoteDocument(R"({"KVT021_play_interstitial": "true"})");
  answers(R"({"/remote_config.json": {"delaySeconds": 30}})");
  // Longer than the 30 frames below take, so the fetch is still out when they end, but far shorter
  // than the 30 second delay, so the wait after them ends with a failed fetch.
  RemoteConfigService::get().timeoutSeconds = 2.0;
  start();
  frames(30);
  EXPECT_FALSE(fetchDone());
  EXPECT_EQ(RemoteConfigService::get().info().lastFetchStatus, LastFetchStatus::Pending);
  EXPECT_TRUE(RemoteConfig::play_interstitial);  // the start value, until the result is applied
  until([this] { return fetchDone(); });
  // The server's value was true, so false can only be the default that follows the timeout.
  EXPECT_FALSE(RemoteConfig::play_interstitial);
}

// As a boolean the text counts as true for "true" in either case, "1" and "yes"; "45.9" is false
// although it is not zero. As a number the whole text must parse, so "12abc" gives 0 and not 12.
TEST(RemoteValues, ViewsAndTruncation) {
  const struct {
    const char* text;
    bool boolean;
    double number;
  } cases[] = {{"true", true, 0}, {"TRUE", true, 0}, {"1", true, 1}, {"yes", true, 0}, {"false", false, 0},
               {"0", false, 0},   {"45.9", false, 45.9}, {"-3.7", false, -3.7}, {"", false, 0}, {"12abc", false, 0}};
  for (const auto& c : cases) {
    const ConfigValue v{c.text};
    EXPECT_EQ(v.booleanValue(), c.boolean) << c.text;
    EXPECT_DOUBLE_EQ(v.doubleValue(), c.number) << c.text;
  }
  EXPECT_EQ(truncateToInt(45.9), 45);
  // Cut towards zero: -3.7 becomes -3, where rounding down would give -4.
  EXPECT_EQ(truncateToInt(-3.7), -3);
  // Values beyond the range of int stop at its limits. A plain cast would be undefined behaviour
  // in C++ for such a double.
  EXPECT_EQ(truncateToInt(1e300), 2147483647);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  EXPECT_EQ(truncateToInt(-1e300), -2147483647 - 1);
}

}  // namespace
}  // namespace bd::test
