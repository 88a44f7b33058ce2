#pragma once
// SPDX-License-Identifier: Apache-2.0
// The remote configuration service. The game registers in-app defaults, asks for a fetch (with a
// cache expiration), activates what was fetched and reads values by key; each value has a string,
// a boolean and a double view. The activated values are kept on disk (remote_config.json in the
// data folder, written atomically) and loaded when the service first starts in a run, so the next
// start reads them before any fetch, as a phone's service does.
//
// A fetch asks the services server for its document, remote_config.json:
//   { "parameters": { "KEY": "text" | number | true/false, ... } }
// on a worker thread, within a time and size limit, through the game's HTTP cache (http_cache.h):
// a document still fresh by its Cache-Control costs no request, an unchanged one a 304. A 429
// answer (or a 503 with Retry-After) throttles fetches until its Retry-After (at most a day) has
// passed. Any failure (no server, network off, a refused address, a timeout, an
// error status, a body past the cap, a document that is not of this form) keeps the active values,
// writes one log line, and fails the fetch task; the task always completes on the main thread.
#include "platform/core/registry.h"
#include "platform/services/service_task.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace bd {

enum class ValueSource { StaticValue = 0, RemoteValue = 1, DefaultValue = 2 };

struct ConfigValue {
  std::string stringValue;
  ValueSource source = ValueSource::StaticValue;
  // "1", "true", "t", "yes", "y", "on" (any case) read true; anything else false.
  bool booleanValue() const;
  // The text as a number; 0 when it is none.
  double doubleValue() const;
  static void describe(TypeBuilder<ConfigValue>& t);
};

enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };

struct ConfigInfo {
  LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
  FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
  std::int64_t throttledEndTime = 0;  // ms since the epoch; 0 when not throttled
  std::int64_t fetchTime = 0;         // ms since the epoch of the last successful fetch; 0 before
  std::string lastError;              // the last failure, in words
  // How the last successful fetch was answered: "downloaded" (200), "not modified" (304, the kept
  // copy) or "cached" (the kept copy was fresh: nothing was asked).
  std::string lastAnswer;
};

class RemoteConfigService {
 public:
  static constexpr const char* kDocument = "remote_config.json";
  static constexpr const char* kStoreFile = "remote_config.json";

  static RemoteConfigService& get();

  std::shared_ptr<ServiceTask> setDefaultsAsync(const nlohmann::json& defaults);
  std::shared_ptr<ServiceTask> fetchAsync(std::chrono::milliseconds cacheExpiration);
  // Makes the fetched values the active ones now, and writes them to disk in the background; the
  // task completes when they are on disk.
  std::shared_ptr<ServiceTask> activateAsync();
  ConfigValue getValue(const std::string& key) const;
  const ConfigInfo& info() const { return m_info; }

  // Limits of a fetch (tests shorten the time).
  double timeoutSeconds = 10.0;
  std::size_t maxDocumentBytes = 256u << 10;

  // Forgets everything in memory; the next use loads the data folder's file again (tests).
  void resetForTests();

 private:
  RemoteConfigService() = default;
  void ensureLoaded() const;
  void failFetch(const std::shared_ptr<ServiceTask>& task, FetchFailureReason reason, const std::string& why);
  std::filesystem::path storePath() const;

  mutable bool m_loaded = false;
  mutable std::map<std::string, std::string> m_active;
  mutable std::int64_t m_activeFetchTime = 0;
  std::map<std::string, std::string> m_defaults;
  std::map<std::string, std::string> m_fetched;
  bool m_hasFetched = false;
  ConfigInfo m_info;
  std::uint64_t m_generation = 0;  // bumped by resetForTests: late answers of an older run are dropped
};

// Parses the server's document into key → text; false with `error` when it is not of the form.
bool parseConfigDocument(const std::string& text, std::map<std::string, std::string>& values, std::string& error);
// The text form of a boxed value (a default or a document value): strings as they are, numbers
// and booleans as JSON writes them.
bool configText(const nlohmann::json& value, std::string& text);

}  // namespace bd
