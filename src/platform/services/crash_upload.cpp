// SPDX-License-Identifier: Apache-2.0
#include "platform/services/crash_upload.h"

#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/time.h"
#include "platform/net/web_request.h"
#include "platform/services/services_address.h"
#include "platform/store/settings_store.h"

#include <ctime>
#include <fstream>
#include <random>
#include <regex>

namespace bd {
namespace fs = std::filesystem;

// Sends queued crash reports one after another from a tick that reposts itself on the main thread.
// send() queues a file under its upload name and starts the tick if none is running; the tick
// calls putNext() when no request is out, the retry time has come and the server is reachable. The
// answer's callback then removes the front report, renames it, or leaves it queued with a later
// retry time. Posted ticks and callbacks carry the generation they were made in and do nothing
// once resetForTests() has raised it.
CrashUpload& CrashUpload::get() {
  static CrashUpload u;
  return u;
}

// The stamp is in UTC, so uploadName(86400) starts with "crash-19700102T000000Z-" in any time
// zone. The 16 hex digits keep two reports of the same second apart.
std::string CrashUpload::uploadName(std::int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm g{};
  gmtime_r(&t, &g);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &g);
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string random;
  for (int i = 0; i < 16; ++i) random += hex[rd() % 16];
  return std::string("crash-") + stamp + "-" + random + ".txt";
}

bool CrashUpload::isUploadName(const std::string& name) {
  static const std::regex pattern("crash-[0-9]{8}T[0-9]{6}Z-[0-9a-f]{16}\\.txt");
  return std::regex_match(name, pattern);
}

// The address ends in "/" because putNext() appends the file name directly: a setting of "reports"
// becomes "reports/" before it is resolved.
std::string CrashUpload::folderAddress() {
  std::string folder = SettingsStore::instance().getString(kFolderSetting);
  if (folder.empty()) folder = "crash-reports/";
  if (folder.back() != '/') folder += '/';
  return ServicesAddress::resolve(folder);
}

void CrashUpload::send(const fs::path& report) {
  fs::path file = report;
  if (!isUploadName(file.filename().string())) {
    // The crash's own time, when the handler's name carries it; now otherwise.
    std::int64_t when = std::time(nullptr);
    // At most 12 digits are accepted for the time, so std::stoll cannot overflow.
    static const std::regex handlerName("crash-([0-9]{1,12})-[0-9]+\\.txt");
    std::smatch m;
    const std::string name = file.filename().string();
    if (std::regex_match(name, m, handlerName)) when = std::stoll(m[1].str());
    const fs::path renamed = file.parent_path() / uploadName(when);
    std::error_code ec;
    fs::rename(file, renamed, ec);
    // If the rename fails, the report is queued and uploaded under the name it already has.
    if (!ec) file = renamed;
  }
  m_queue.push_back(file);
  if (!m_timer) m_timer = std::make_unique<PollTimer>(timing, freshSeed());
  // Only one chain of ticks may run; a report queued while it runs is picked up by it.
  if (!m_ticking) {
    m_ticking = true;
    scheduleTick();
  }
}

void CrashUpload::scheduleTick() {
  const int generation = m_generation;
  main_thread::post([generation] {
    CrashUpload& u = CrashUpload::get();
    if (u.m_generation == generation) u.tick();
  });
}

void CrashUpload::tick() {
  if (m_queue.empty() && !m_out) {
    m_ticking = false;
    return;
  }
  if (!m_out && Time::realtimeSinceStartup() >= m_nextTry && ServicesAddress::reachable()) putNext();
  scheduleTick();
}

void CrashUpload::putNext() {
  const fs::path file = m_queue.front();
  const std::string folder = folderAddress();
  std::ifstream in(file, std::ios::binary);
  std::string text(kMaxUploadBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::string name = file.filename().string();
  if (!in.eof() && !in.fail()) text += "\n[cut at " + std::to_string(kMaxUploadBytes) + " bytes]\n";
  // A file that is gone or empty reads as no text. It leaves the queue without an upload, and the
  // next tick turns to the report after it.
  if (folder.empty() || text.empty()) {
    m_queue.pop_front();
    return;
  }
  m_out = true;
  ++m_attempts;
  WebCall call{folder + name, "PUT", std::move(text), "text/plain; charset=utf-8", WebLimits{4096, 30.0, 10.0}};
  auto r = WebRequest::send(std::move(call));
  const int generation = m_generation;
  r->whenDone = [generation, file, name](WebResult& done) {
    CrashUpload& u = CrashUpload::get();
    if (u.m_generation != generation) return;
    u.m_out = false;
    std::error_code ec;
    // For example, 201 and 409 count as stored, 503 and 429 are tried later, and 403 is a refusal.
    const bool stored = !done.networkError && ((done.status >= 200 && done.status < 300) || done.status == 409);
    const bool later = done.networkError || done.status == 429 || done.status >= 500;
    if (stored) {
      u.m_queue.pop_front();
      // Called to clear the failure count; the wait it returns is not used. m_nextTry has already
      // passed, so the next report can go out on the next tick.
      u.m_timer->afterSuccess();
      fs::remove(file, ec);
      log::info("Crash report sent: " + name);
    } else if (later) {
      const double wait = u.m_timer->afterFailure(done.retryAfterSeconds);
      u.m_nextTry = Time::realtimeSinceStartup() + wait;
      log::warn("Crash report " + name + " not sent (" + log::printable(done.errorText, 200) + "); trying again in " +
                std::to_string(static_cast<long>(wait)) + " s");
    } else {
      u.m_queue.pop_front();
      fs::rename(file, fs::path(file).replace_extension(".refused"), ec);
      log::warn("Crash report " + name + " refused by the server (" + log::printable(done.errorText, 200) + "); kept here");
    }
  };
}

void CrashUpload::resetForTests() {
  ++m_generation;
  m_queue.clear();
  m_timer.reset();
  m_ticking = false;
  m_out = false;
  m_nextTry = 0;
  m_attempts = 0;
  timing = PollTiming{0.0, 30.0, 3600.0, 0.2};
}

}  // namespace bd
