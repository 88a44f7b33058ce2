// SPDX-License-Identifier: Apache-2.0
#include "platform/services/crash_reporter.h"

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/services/crash_upload.h"
#include "platform/services/services_address.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifndef BD_VERSION
// Turns a fatal signal into a small text report on disk and deals with such reports on a later
// run. install prepares the folder path, a separate stack and the handlers, and noteScene keeps
// the scene name current; the handler builds its path and text from those fixed buffers, since a
// crash can leave the heap unusable. reportPending then lists the files, logs a summary of each
// and sends, keeps or renames them.
#define BD_VERSION "0.1.0"
#endif

namespace bd {
namespace {

// Everything the handler reads is prepared beforehand in fixed buffers.
char g_folder[PATH_MAX] = {0};
char g_scene[128] = {0};
bool g_installed = false;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A stack overflow leaves no room for a handler on the normal stack; this one must also hold the
// handler's path buffer of more than PATH_MAX bytes.
constexpr std::size_t kAltStackBytes = 128 * 1024;
alignas(16) char g_altStack[kAltStackBytes];

void putText(int fd, const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  while (n > 0) {
    const ssize_t w = ::write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Decimal text of v into buf (at least 24 bytes), without the C library's formatting.
const char* decimal(long long v, char* buf) {
  char tmp[24];
  int i = 0;
  const bool negative = v < 0;
  // Negating in unsigned arithmetic also works for the lowest long long, which has no positive
  // counterpart. Digits come out lowest first: -45 puts 5, then 4 in tmp, and copying backwards
  // after the sign restores the order.
  unsigned long long u = negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    tmp[i++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u && i < 22);
  int j = 0;
  if (negative) buf[j++] = '-';
  while (i) buf[j++] = tmp[--i];
  buf[j] = 0;
  return buf;
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// cap counts the terminator, and text that does not fit is cut. dst must already hold a terminated
// string, hence the zeroed path in onFatalSignal.
void appendTo(char* dst, std::size_t cap, const char* src) {
  std::size_t n = 0;
  while (n < cap - 1 && dst[n]) ++n;
  while (n < cap - 1 && *src) dst[n++] = *src++;
  dst[n] = 0;
}

void onFatalSignal(int sig, siginfo_t*, void*) {
  char path[PATH_MAX + 64] = {0};
  char num[24];
  appendTo(path, sizeof path, g_folder);
  appendTo(path, sizeof path, "/crash-");
  appendTo(path, sizeof path, decimal(static_cast<long long>(::time(nullptr)), num));
  appendTo(path, sizeof path, "-");
  appendTo(path, sizeof path, decimal(static_cast<long long>(::getpid()), num));
  appendTo(path, sizeof path, ".txt");
  // The name looks like crash-1700000000-4242.txt, the form pendingReports looks for. O_EXCL
  // refuses an existing file; if opening fails, the report is skipped and the signal still ends
  // the program.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    putText(fd, "Busdrive crash report\nsignal: ");
    putText(fd, decimal(sig, num));
    putText(fd, " ");
    putText(fd, signalName(sig));
    putText(fd, "\nversion: " BD_VERSION "\nscene: ");
    putText(fd, g_scene);
    putText(fd, "\nstack:\n");
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, fd);
    ::fsync(fd);
    ::close(fd);
  }
  // End the way the signal would have ended the program without us.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

std::function<bool()> CrashReporter::consent;

std::filesystem::path CrashReporter::reportFolder(const std::filesystem::path& dataDir) { return dataDir / "crashes"; }

void CrashReporter::install(const std::filesystem::path& dataDir) {
  const std::filesystem::path folder = reportFolder(dataDir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string f = folder.string();
  if (f.size() >= sizeof g_folder) return;
  std::memcpy(g_folder, f.c_str(), f.size() + 1);
  // A later call changes just the folder; the handlers and the scene hook are set up once.
  if (g_installed) return;
  g_installed = true;
  // The first backtrace() loads the unwinder; do it now, not inside a handler.
  void* warm[2];
  ::backtrace(warm, 2);
  stack_t ss{};
  ss.ss_sp = g_altStack;
  ss.ss_size = kAltStackBytes;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = onFatalSignal;
  // SA_ONSTACK selects the stack registered above. SA_RESETHAND restores the default action on
  // entry, so the same signal raised inside the handler cannot start it again.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
  // The hook hears of later activations, so a scene that is already active is noted here first.
  if (Scene* s = SceneManager::get().activeScene()) noteScene(s->name());
  SceneManager::get().addActivationHook([](Scene& s) { noteScene(s.name()); });
}

void CrashReporter::noteScene(std::string_view name) {
  // Names are cut to 127 bytes, leaving room for the terminator.
  const std::size_t n = std::min(name.size(), sizeof g_scene - 1);
  // The handler may read while this writes: the last byte stays 0, so it reads a bounded string.
  g_scene[n] = 0;
  std::memcpy(g_scene, name.data(), n);
}

std::vector<std::filesystem::path> CrashReporter::pendingReports(const std::filesystem::path& dataDir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(reportFolder(dataDir), ec)) {
    const std::string name = e.path().filename().string();
    // Reports that reportPending renamed to .logged fail the extension test and are not picked up
    // again.
    if (e.is_regular_file(ec) && name.rfind("crash-", 0) == 0 && e.path().extension() == ".txt") out.push_back(e.path());
  }
  // The time in seconds follows the common prefix, so with equally long numbers the oldest report
  // comes first.
  std::sort(out.begin(), out.end());
  return out;
}

std::string CrashReporter::summary(const std::string& text) {
  std::istringstream in(text);
  std::string line, signal, version, scene;
  // Stopping at the stack line keeps frame text from being read as a field. A line "signal: 11
  // SIGSEGV" leaves "11 SIGSEGV".
  while (std::getline(in, line)) {
    if (line.rfind("signal: ", 0) == 0) signal = line.substr(8);
    else if (line.rfind("version: ", 0) == 0) version = line.substr(9);
    else if (line.rfind("scene: ", 0) == 0) scene = line.substr(7);
    else if (line == "stack:") break;
  }
  // The file is ours, but anything on the disk may have changed it: its texts go into the log as
  // printable text.
  return "signal " + log::printable(signal, 40) + ", version " + log::printable(version, 40) + ", scene " +
         (scene.empty() ? std::string("none") : log::printable(scene, 128));
}

int CrashReporter::reportPending(const std::filesystem::path& dataDir, bool allowed) {
  constexpr std::size_t kMaxReportBytes = 64u << 10;
  const auto reports = pendingReports(dataDir);
  for (const auto& file : reports) {
    std::ifstream in(file, std::ios::binary);
    std::string text(kMaxReportBytes, '\0');
    // A file shorter than the buffer makes read fail at its end, but gcount still tells how many
    // bytes arrived.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    const std::string name = file.filename().string();
    log::warn("Crash report from an earlier run: " + log::printable(name, 120) + " (" + summary(text) + ")");
    std::error_code ec;
    if (!allowed) {
      std::filesystem::rename(file, std::filesystem::path(file).replace_extension(".logged"), ec);
      continue;
    }
    if (!ServicesAddress::reachable()) continue;  // kept for a start with a server
    CrashUpload::get().send(file);
  }
  // Counts the reports found, whether sent, kept or renamed.
  return static_cast<int>(reports.size());
}

}  // namespace bd
