// SPDX-License-Identifier: Apache-2.0
#include "platform/services/remote_config_service.h"

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "platform/net/workers.h"
#include "platform/services/atomic_file.h"
#include "platform/services/services_address.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bd {
namespace {

using Json = nlohmann::json;

// The wall clock, not a steady one, because fetchTime is written to disk and has to mean the same
// in a later run.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The wait used when the server throttles without a Retry-After.
constexpr long kDefaultThrottleSeconds = 60;

// What a worker thread found, handed to the main thread whole.
struct FetchOutcome {
  bool ok = false;
  bool throttled = false;
  // Seconds to wait; a negative value means the server named no time.
  long retryAfter = -1;
  std::string answer;
  std::string error;
  std::map<std::string, std::string> values;
};

// Runs on a worker thread, so it takes what it needs as arguments and touches no service state.
// The outcome ends in one of three ways: throttled, failed with `error` set, or ok with `values`
// filled.
FetchOutcome fetchDocument(const std::string& url, double timeout, std::size_t maxBytes, const std::filesystem::path& cache) {
  FetchOutcome out;
  WebResult r;
  WebRequest::perform(WebCall{url, "GET", {}, {}, WebLimits{maxBytes, timeout, std::min(timeout, 10.0)}, {}, cache}, r);
  // Tested before the general errors, so that a throttling answer isn't reported as a plain
  // failure. A 503 without Retry-After is not a throttle and goes on to the checks below.
  if (r.status == 429 || (r.status == 503 && r.retryAfterSeconds >= 0)) {
    out.throttled = true;
    out.retryAfter = r.retryAfterSeconds;
    out.error = "the server asks to wait";
    return out;
  }
  if (r.networkError || r.serverError) {
    out.error = r.errorText;
    return out;
  }
  out.answer = r.fromCache ? "cached" : r.notModified ? "not modified" : "downloaded";
  // An answer that arrives well still fails here when its text is not a valid document.
  out.ok = parseConfigDocument(r.text(), out.values, out.error);
  return out;
}

}  // namespace

// The whole text has to match: " true" with its leading space reads false, and so does an empty
// value. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
bool ConfigValue::booleanValue() const {
  std::string s;
  for (char c : stringValue) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "1" || s == "true" || s == "t" || s == "yes" || s == "y" || s == "on";
}

double ConfigValue::doubleValue() const {
  if (stringValue.empty()) return 0.0;
  char* end = nullptr;
  const double v = std::strtod(stringValue.c_str(), &end);
  // The number must run to the end of the text and be finite: "2.5" gives 2.5, while "12abc" stops
  // at the 'a' and gives 0, and "1e999" overflows to infinity and gives 0.
  if (!end || *end != '\0' || !std::isfinite(v)) return 0.0;
  return v;
}

// Gives true as "true" and 3 as "3". Null, arrays and objects return false and leave `text` as it
// was.
bool configText(const Json& value, std::string& text) {
  if (value.is_string()) text = value.get<std::string>();
  else if (value.is_boolean() || value.is_number()) text = value.dump();
  else return false;
  return true;
}

// All or nothing: entries are gathered in a local map and moved to `values` at the end, so one bad
// parameter rejects the document and leaves the caller's map untouched.
bool parseConfigDocument(const std::string& text, std::map<std::string, std::string>& values, std::string& error) {
  // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) return error = "the document is not JSON", false;
  if (!doc.is_object()) return error = "the document is not a JSON object", false;
  const auto params = doc.find("parameters");
  if (params == doc.end() || !params->is_object()) return error = "the document has no \"parameters\" object", false;
  std::map<std::string, std::string> parsed;
  for (auto it = params->begin(); it != params->end(); ++it) {
    std::string v;
    if (!configText(it.value(), v)) return error = "parameter \"" + it.key() + "\" is not text, a number or a boolean", false;
    parsed[it.key()] = std::move(v);
  }
  values = std::move(parsed);
  return true;
}

RemoteConfigService& RemoteConfigService::get() {
  static RemoteConfigService s;
  return s;
}

std::filesystem::path RemoteConfigService::storePath() const { return Device::dataDirectory() / kStoreFile; }

// Const, since getValue needs it; the members it fills are mutable for that reason.
void RemoteConfigService::ensureLoaded() const {
  if (m_loaded) return;
  // Set before reading, so a missing or damaged file is tried once and warned about at most once
  // in a run.
  m_loaded = true;
  std::ifstream in(storePath());
  // No file is the normal state before the first activation, hence no warning.
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const Json doc = Json::parse(text.str(), nullptr, false);
  const auto values = doc.is_object() ? doc.find("values") : doc.end();
  if (!doc.is_object() || values == doc.end() || !values->is_object()) {
    log::warn("Remote configuration: the kept values are damaged; starting from the defaults");
    return;
  }
  for (auto it = values->begin(); it != values->end(); ++it)
    if (it.value().is_string()) m_active[it.key()] = it.value().get<std::string>();
  // Goes to m_activeFetchTime, not to m_info.fetchTime, so a value from an earlier run does not
  // make fetchAsync treat its cache as fresh.
  if (const auto t = doc.find("fetchTime"); t != doc.end() && t->is_number_integer()) m_activeFetchTime = t->get<std::int64_t>();
}

// Replaces the whole set of defaults, and getValue sees them at once, before the task ends. Unlike
// a fetched document, a value of the wrong kind is skipped here without rejecting the rest.
std::shared_ptr<ServiceTask> RemoteConfigService::setDefaultsAsync(const Json& defaults) {
  auto task = std::make_shared<ServiceTask>();
  m_defaults.clear();
  if (defaults.is_object())
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
      std::string v;
      if (configText(it.value(), v)) m_defaults[it.key()] = std::move(v);
    }
  main_thread::post([task] { task->finish(ServiceTask::Outcome::Completed); });
  return task;
}

// Leaves the fetched and active maps and fetchTime alone. The record is filled in before finish,
// because finish runs the continuations directly and they may read info().
void RemoteConfigService::failFetch(const std::shared_ptr<ServiceTask>& task, FetchFailureReason reason,
                                    const std::string& why) {
  m_info.lastFetchStatus = LastFetchStatus::Failure;
  m_info.lastFetchFailureReason = reason;
  m_info.lastError = why;
  log::warn("Remote configuration: fetch failed (" + log::printable(why, 300) + "); the active values stay");
  task->finish(ServiceTask::Outcome::Faulted);
}

// Tests a running throttle first, then the age of the last fetch, then whether the server can be
// reached; a request goes out when none of these settles it. Success leaves the values waiting in
// m_fetched until activateAsync.
std::shared_ptr<ServiceTask> RemoteConfigService::fetchAsync(std::chrono::milliseconds cacheExpiration) {
  ensureLoaded();
  auto task = std::make_shared<ServiceTask>();
  m_info.lastFetchStatus = LastFetchStatus::Pending;
  const std::int64_t now = nowMs();
  const std::uint64_t generation = m_generation;
  // Posts a step to the main thread and drops it if resetForTests has changed the generation
  // meanwhile, so an old answer can't write into the fresh state. Early exits use it too, so the
  // task is still running when the caller receives it.
  auto later = [task, generation](std::function<void(RemoteConfigService&)> step) {
    main_thread::post([task, generation, step = std::move(step)] {
      RemoteConfigService& s = RemoteConfigService::get();
      if (s.m_generation != generation) return;
      step(s);
    });
  };
  if (m_info.throttledEndTime > now) {
    later([task](RemoteConfigService& s) { s.failFetch(task, FetchFailureReason::Throttled, "throttled"); });
    return task;
  }
  // With an expiration of 43,200,000 ms (12 hours), a fetch 300,000 ms ago completes without a
  // request. An expiration of 0 does not pass this test for a past fetch.
  if (m_info.fetchTime > 0 && now - m_info.fetchTime < cacheExpiration.count()) {
    later([task](RemoteConfigService& s) {
      s.m_info.lastFetchStatus = LastFetchStatus::Success;
      task->finish(ServiceTask::Outcome::Completed);
    });
    return task;
  }
  if (!ServicesAddress::reachable()) {
    const std::string why = ServicesAddress::base().empty() ? "no services server is set" : "the network is off";
    later([task, why](RemoteConfigService& s) { s.failFetch(task, FetchFailureReason::Error, why); });
    return task;
  }
  // Copied here so the worker does not read the service's members while the main thread may change
  // them.
  const std::string url = ServicesAddress::resolve(kDocument);
  const double timeout = timeoutSeconds;
  const std::size_t cap = maxDocumentBytes;
  const std::filesystem::path cache = ServicesAddress::cacheFolder();
  net_workers::run([later, task, url, timeout, cap, cache] {
    // Shared, so that copying the posted step does not copy the map and the values can be moved
    // out of it.
    auto outcome = std::make_shared<FetchOutcome>(fetchDocument(url, timeout, cap, cache));
    if (net_workers::stopping()) return;
    later([task, outcome](RemoteConfigService& s) {
      if (outcome->throttled) {
        // Retry-After is clamped where it is read (a day at most), so the sum cannot overflow.
        const long wait = outcome->retryAfter >= 0 ? outcome->retryAfter : kDefaultThrottleSeconds;
        // Seconds to milliseconds: a wait of 60 puts the end 60,000 ms from now. Until then
        // fetchAsync fails without asking the server.
        s.m_info.throttledEndTime = nowMs() + wait * 1000;
        return s.failFetch(task, FetchFailureReason::Throttled, "throttled for " + std::to_string(wait) + " s");
      }
      if (!outcome->ok) return s.failFetch(task, FetchFailureReason::Error, outcome->error);
      s.m_fetched = std::move(outcome->values);
      s.m_hasFetched = true;
      s.m_info.lastFetchStatus = LastFetchStatus::Success;
      s.m_info.lastFetchFailureReason = FetchFailureReason::Invalid;
      s.m_info.fetchTime = nowMs();
      s.m_info.lastError.clear();
      s.m_info.lastAnswer = outcome->answer;
      task->finish(ServiceTask::Outcome::Completed);
    });
  });
  return task;
}

// The task's result is 1 when fetched values were activated and 0 when there were none waiting.
std::shared_ptr<ServiceTask> RemoteConfigService::activateAsync() {
  ensureLoaded();
  auto task = std::make_shared<ServiceTask>();
  if (!m_hasFetched) {
    main_thread::post([task] { task->finish(ServiceTask::Outcome::Completed, 0); });
    return task;
  }
  // Takes effect before the disk write, so a failed write faults the task but the new values stay
  // active for this run. The map is replaced whole: a key gone from the document falls back to its
  // default.
  m_active = m_fetched;
  m_activeFetchTime = m_info.fetchTime;
  m_hasFetched = false;
  Json doc = {{"values", Json(m_active)}, {"fetchTime", m_activeFetchTime}};
  const std::filesystem::path file = storePath();
  // The text is made on the main thread and handed over, so the worker works on its own copy.
  net_workers::run([task, file, text = doc.dump(2)] {
    const bool written = writeFileAtomically(file, text);
    if (net_workers::stopping()) return;
    main_thread::post([task, written, file] {
      if (!written) log::warn("Remote configuration: could not keep the activated values in " + file.string());
      task->finish(written ? ServiceTask::Outcome::Completed : ServiceTask::Outcome::Faulted, 1);
    });
  });
  return task;
}

// A key found in neither map gives an empty StaticValue, which reads as false and 0.
ConfigValue RemoteConfigService::getValue(const std::string& key) const {
  ensureLoaded();
  if (auto it = m_active.find(key); it != m_active.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = m_defaults.find(key); it != m_defaults.end()) return {it->second, ValueSource::DefaultValue};
  return {};
}

void RemoteConfigService::resetForTests() {
  m_loaded = false;
  m_active.clear();
  m_activeFetchTime = 0;
  m_defaults.clear();
  m_fetched.clear();
  m_hasFetched = false;
  m_info = ConfigInfo{};
  // Makes steps still on their way from fetchAsync drop themselves.
  ++m_generation;
  timeoutSeconds = 10.0;
  maxDocumentBytes = 256u << 10;
}

}  // namespace bd

namespace bd {

void ConfigValue::describe(TypeBuilder<ConfigValue>& t) {
  t.field("stringValue", &ConfigValue::stringValue)
      .property("booleanValue", &ConfigValue::booleanValue)
      .property("doubleValue", &ConfigValue::doubleValue);
}

}  // namespace bd
