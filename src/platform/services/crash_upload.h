#pragma once
// SPDX-License-Identifier: Apache-2.0
// Sending crash reports to a folder on a web server: each report is one HTTP PUT of one file, under
// a name of its own, crash-<UTC time>-<16 random hex digits>.txt, into the configured folder (the
// setting "CrashReportsFolder", "crash-reports/" under the services server unless it names another
// http(s) folder). A report is cut to kMaxUploadBytes. The local file takes that name before the
// first try, so a retry puts the same name again and a 409 (the server has it already) counts as
// sent. A failure (no answer, 5xx, 429) is tried again later by a PollTimer (30 s doubling to an
// hour, ±20 %, the server's Retry-After at least); any other refusal keeps the report here as
// "*.refused". One upload is out at a time.
#include "platform/services/poll_timer.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace bd {

inline constexpr std::size_t kMaxUploadBytes = 64u << 10;

class CrashUpload {
 public:
  static CrashUpload& get();
  static constexpr const char* kFolderSetting = "CrashReportsFolder";

  // Queues a report file (it is renamed to its upload name first) and starts sending.
  void send(const std::filesystem::path& report);
  // The name a report is put under (a fresh random part each call).
  static std::string uploadName(std::int64_t unixSeconds);
  static bool isUploadName(const std::string& name);
  // The folder's address, ending in "/"; empty when there is nowhere to send to.
  static std::string folderAddress();

  PollTiming timing{0.0, 30.0, 3600.0, 0.2};
  int attempts() const { return m_attempts; }
  void resetForTests();

 private:
  CrashUpload() = default;
  void scheduleTick();
  void tick();
  void putNext();

  std::deque<std::filesystem::path> m_queue;
  std::unique_ptr<PollTimer> m_timer;
  bool m_ticking = false;
  bool m_out = false;
  double m_nextTry = 0;  // seconds of the runtime's real time
  int m_attempts = 0;
  int m_generation = 0;
};

}  // namespace bd
