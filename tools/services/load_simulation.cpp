// SPDX-License-Identifier: Apache-2.0
#include "load_simulation.h"

#include "platform/services/poll_timer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace busdrive_services {
namespace {

using bd::PollTimer;
using bd::PollTiming;

constexpr int kDay = 86400;
constexpr int kHorizon = kDay + 4 * 3600;  // sessions begun late end after midnight
// How a day's sessions start, hour by hour (relative weights: few at night, most in the evening).
constexpr std::array<double, 24> kHourWeights = {3, 2, 1.5, 1, 1, 1.5, 2.5, 4, 5, 5.5, 6, 6.5,
                                                 7, 7, 6.5, 6.5, 7, 8, 9, 10, 10, 9, 7, 5};

// The documents and what the sample nginx site tells a shared cache to keep them for (s-maxage).
enum Document : std::uint8_t { RemoteConfig, Feed, Picture, Archive, CrashReport, kDocuments };
constexpr std::array<int, kDocuments> kSharedLifetime = {60, 10, 86400, 3600, 0};
constexpr int kErrorHold = 10;  // a shared cache whose origin failed serves its stale copy this long

// The game's own timings: push polls (PushService::pollTiming), crash uploads (CrashUpload::timing)
// and the promotion archive's retries (CPPluginInitializer: 60 s first).
const PollTiming kPushTiming{30.0, 30.0, 900.0, 0.2};
const PollTiming kCrashTiming{0.0, 30.0, 3600.0, 0.2};
const PollTiming kArchiveTiming{0.0, 60.0, 3600.0, 0.2};
const PollTiming kNaiveTiming{30.0, 5.0, 5.0, 0.0};  // what the rule replaces: a retry every 5 s, all alike

struct Rng {
  std::uint64_t s;
  double unit() {
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
  }
};

enum Kind : std::uint8_t { SessionStart, Request, SessionEnd };

struct Player {
  PollTimer push, retry;    // the feed's poller; the archive's or a crash report's retries
  float sessionEnd = 0;
  std::uint8_t sessionsLeft = 0;
  bool pictureToday = false, archiveDue = false, crashDue = false, inSession = false;
  std::uint8_t retrying = 0;  // the document `retry` times, when one is pending
};

class Day {
 public:
  explicit Day(const SimConfig& c) : m_c(c), m_rng{c.seed * 7919 + 13}, m_wheel(kHorizon + 1) {
    m_origin.assign(kHorizon + 1, 0);
    m_players.reserve(static_cast<std::size_t>(c.players));
    double total = 0;
    for (double w : kHourWeights) total += w;
    for (std::int64_t i = 0; i < c.players; ++i) {
      const PollTiming& push = c.naiveClient ? kNaiveTiming : kPushTiming;
      m_players.push_back(Player{PollTimer(push, c.seed ^ (static_cast<std::uint64_t>(i) * 0x2545f4914f6cdd1dull)),
                                 PollTimer(c.naiveClient ? kNaiveTiming : kArchiveTiming, ~static_cast<std::uint64_t>(i) ^ c.seed)});
      Player& p = m_players.back();
      const double u = m_rng.unit();
      p.sessionsLeft = static_cast<std::uint8_t>(u < 0.5 ? 1 : u < 0.8 ? 2 : 3);
      p.archiveDue = m_rng.unit() < 1.0 / 7.0;  // a week since this player's last archive
      for (int s = 0; s < p.sessionsLeft; ++s) at(startTime(total), i, SessionStart);
    }
  }

  SimResult run() {
    for (int t = 0; t <= kHorizon; ++t) {
      m_now = t;
      // Events may add to this very second's list: walk it by index.
      for (std::size_t k = 0; k < m_wheel[static_cast<std::size_t>(t)].size(); ++k) {
        const std::uint64_t e = m_wheel[static_cast<std::size_t>(t)][k];
        handle(static_cast<std::int64_t>(e >> 8), static_cast<Kind>((e >> 4) & 15), static_cast<Document>(e & 15));
      }
      std::vector<std::uint64_t>().swap(m_wheel[static_cast<std::size_t>(t)]);
    }
    return result();
  }

 private:
  // A start time drawn from the day's hourly weights, even within the hour.
  double startTime(double total) {
    double u = m_rng.unit() * total;
    int hour = 0;
    while (hour < 23 && u >= kHourWeights[static_cast<std::size_t>(hour)]) u -= kHourWeights[static_cast<std::size_t>(hour++)];
    return hour * 3600.0 + m_rng.unit() * 3600.0;
  }

  void at(double time, std::int64_t player, Kind kind, Document doc = RemoteConfig) {
    const int second = static_cast<int>(std::clamp(time, 0.0, static_cast<double>(kHorizon)));
    m_wheel[static_cast<std::size_t>(second)].push_back((static_cast<std::uint64_t>(player) << 8) | (kind << 4) | doc);
  }
  void in(double seconds, std::int64_t player, Kind kind, Document doc = RemoteConfig) {
    at(m_now + std::max(seconds, 0.0), player, kind, doc);
  }

  bool originUp() const { return m_c.outageSeconds == 0 || m_now < m_c.outageStart || m_now >= m_c.outageStart + m_c.outageSeconds; }

  // One request of a player: true when the player got an answer (from the origin or the cache).
  bool ask(std::int64_t player, Document doc) {
    ++m_requests;
    if (!m_c.cdn || kSharedLifetime[doc] == 0) {
      ++m_origin[static_cast<std::size_t>(m_now)];
      return originUp();
    }
    ++m_edge;
    auto& freshUntil = m_edges[static_cast<std::size_t>(player % m_c.edges)][doc];
    if (m_now < freshUntil) return true;
    ++m_origin[static_cast<std::size_t>(m_now)];  // the cache asks the origin (one at a time)
    freshUntil = m_now + (originUp() ? kSharedLifetime[doc] : kErrorHold);
    return true;  // a stale copy when the origin failed
  }

  void handle(std::int64_t id, Kind kind, Document doc) {
    Player& p = m_players[static_cast<std::size_t>(id)];
    switch (kind) {
      case SessionStart: {
        if (p.inSession) return in(60.0, id, SessionStart);  // sessions of one player do not overlap
        p.inSession = true;
        const double length = std::clamp(-std::log(1.0 - m_rng.unit()) * 900.0, 120.0, 3600.0);
        p.sessionEnd = static_cast<float>(m_now + length);
        in(length, id, SessionEnd);
        in(1.0, id, Request, RemoteConfig);
        if (!p.pictureToday) in(4.0, id, Request, Picture);  // kept a day by the player's own cache
        if (p.archiveDue) in(2.0, id, Request, Archive);
        if (m_rng.unit() < 0.002) in(3.0, id, Request, CrashReport);
        in(p.push.first(0.5), id, Request, Feed);
        return;
      }
      case SessionEnd:
        p.inSession = false;
        return;
      case Request: break;
    }
    if (!p.inSession) return;
    const bool answered = ask(id, doc);
    switch (doc) {
      case RemoteConfig: return;  // once a run, no retry
      case Picture:
        p.pictureToday = answered || p.pictureToday;
        return;  // tried again only at the next scene start: the next session here
      case Feed:
        return in(answered ? p.push.afterSuccess(0) : p.push.afterFailure(), id, Request, Feed);
      case Archive:
      case CrashReport:
        if (answered) {
          (doc == Archive ? p.archiveDue : p.crashDue) = false;
          p.retry.afterSuccess();
          return;
        }
        return in(p.retry.afterFailure(), id, Request, doc);
      default: return;
    }
  }

  SimResult result() const {
    SimResult r;
    std::int64_t origin = 0;
    for (int t = 0; t < kDay; ++t) origin += m_origin[static_cast<std::size_t>(t)];
    r.originMean = static_cast<double>(origin) / kDay;
    r.edgeMean = static_cast<double>(m_edge) / kDay;
    r.clientMean = static_cast<double>(m_requests) / kDay;
    r.requests = m_requests;
    r.originPerSecond = m_origin;
    const auto minutePeak = [this](int from, int to) {
      double peak = 0;
      std::int64_t window = 0;
      for (int t = from; t < to; ++t) {
        window += m_origin[static_cast<std::size_t>(t)];
        if (t - from >= 60) window -= m_origin[static_cast<std::size_t>(t - 60)];
        if (t - from >= 59) peak = std::max(peak, static_cast<double>(window) / 60.0);
      }
      return peak;
    };
    r.originPeak = minutePeak(0, kDay);
    if (m_c.outageSeconds > 0) {
      const int end = m_c.outageStart + m_c.outageSeconds;
      r.recoveryPeak = minutePeak(end, std::min(end + 3600, kHorizon));
      r.outagePeak = minutePeak(m_c.outageStart, end);
    }
    return r;
  }

  SimConfig m_c;
  Rng m_rng;
  std::vector<std::vector<std::uint64_t>> m_wheel;
  std::vector<Player> m_players;
  std::vector<std::int64_t> m_origin;
  std::array<std::array<int, kDocuments>, 256> m_edges{};
  std::int64_t m_requests = 0, m_edge = 0;
  int m_now = 0;
};

}  // namespace

SimResult simulate(const SimConfig& config) {
  SimConfig c = config;
  c.edges = std::clamp(c.edges, 1, 256);
  return Day(c).run();
}

SimTable simulateDay(std::int64_t players, std::uint64_t seed) {
  SimConfig c;
  c.players = players;
  c.seed = seed;
  SimTable t;
  t.direct = simulate(c);
  c.cdn = true;
  t.cached = simulate(c);
  c.outageSeconds = 3600;
  t.cachedOutage = simulate(c);
  c.cdn = false;
  t.directOutage = simulate(c);
  c.naiveClient = true;
  t.naiveOutage = simulate(c);
  return t;
}

std::string formatTable(const SimTable& t, std::int64_t players) {
  std::ostringstream out;
  char line[320];
  std::snprintf(line, sizeof line, "Origin requests per second, %lld players over a day (outage 19:00-20:00):\n",
                static_cast<long long>(players));
  out << line;
  out << "| run                                  | players' req/s | origin mean | origin peak (1 min) | peak during the outage | peak in the hour after |\n";
  out << "|--------------------------------------|---------------:|------------:|--------------------:|-----------------------:|-----------------------:|\n";
  const auto row = [&](const char* name, const SimResult& r, bool outage) {
    char during[32] = "-", after[32] = "-";
    if (outage) std::snprintf(during, sizeof during, "%.1f", r.outagePeak);
    if (outage) std::snprintf(after, sizeof after, "%.1f", r.recoveryPeak);
    std::snprintf(line, sizeof line, "| %-36s | %14.1f | %11.1f | %19.1f | %22s | %22s |\n", name, r.clientMean,
                  r.originMean, r.originPeak, during, after);
    out << line;
  };
  row("no cache", t.direct, false);
  row("shared cache (CDN, 20 edges)", t.cached, false);
  row("no cache, 1 h outage", t.directOutage, true);
  row("shared cache, 1 h outage", t.cachedOutage, true);
  row("no cache, outage, fixed 5 s retries", t.naiveOutage, true);
  std::snprintf(line, sizeof line,
                "Goals: with a cache the origin's peak %.1f < 50 req/s; after the outage %.1f <= 3 x %.1f (no cache) and "
                "%.1f <= 3 x %.1f (cache).\n",
                t.cached.originPeak, t.directOutage.recoveryPeak, t.direct.originMean, t.cachedOutage.recoveryPeak,
                t.cached.originMean);
  out << line;
  return out.str();
}

}  // namespace busdrive_services
