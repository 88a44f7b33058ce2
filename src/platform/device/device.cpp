// SPDX-License-Identifier: Apache-2.0
#include "platform/device/device.h"

#include "platform/core/installed.h"
#include "platform/core/log.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <string_view>
#include <vector>

extern char** environ;

namespace bd {
namespace {

struct State {
  std::optional<int> memory;
  std::optional<bool> network;
  std::string packageId = "org.busdrive.game";
  std::filesystem::path dataDir;
  std::string lastLink;
  bool headless = false;
  bool quit = false;
  Resolution resolution;
  std::optional<Resolution> request;
  std::optional<std::tm> date;
  std::optional<int> memTotal;  // MB, read once from the system
  std::vector<pid_t> openers;  // link openers started and not yet collected
  Event<> lowMemory;
};

Installed<State> g_state;  // made by the engine

State& state() { return *g_state; }

// Set by the signal handler, which may run at any moment (also with no engine): a plain static.
std::atomic<bool> g_lowMemorySignal{false};

// Does no more than store to the atomic: listeners may allocate or lock, which is not allowed
// inside a signal handler.
void onSigUsr1(int) { g_lowMemorySignal = true; }

// Reads the file as triples of key, number and unit. "MemTotal: 16384000 kB" gives 16384000 / 1024
// = 16000. If the file can't be read or the key isn't found, the answer is 4096.
int readMemTotalMB() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit)
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  return 4096;
}

// The bytes are taken as unsigned: as signed chars, UTF-8 bytes from 0x80 up would be negative and
// count as control characters.
bool hasControlOrBlank(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

// One address of a plain mailto: link: local@domain, nothing that a mail program would read as a
// header or an attachment.
bool plainAddress(std::string_view a) {
  const std::size_t at = a.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= a.size() || a.find('@', at + 1) != std::string_view::npos)
    return false;
  // Neither '?' nor '%' is in the extra characters, so an address can't start a header list or
  // hide a character by percent-encoding. The cast is needed because isalnum is undefined for
  // negative values.
  auto allowed = [](std::string_view part, std::string_view extra) {
    for (char c : part)
      if (!std::isalnum(static_cast<unsigned char>(c)) && extra.find(c) == std::string_view::npos) return false;
    return true;
  };
  return allowed(a.substr(0, at), ".!#$&'*+/=^_`{|}~-") && allowed(a.substr(at + 1), ".-");
}

bool plainMailto(std::string_view addresses) {
  if (addresses.empty()) return false;
  for (std::size_t start = 0; start <= addresses.size();) {
    const std::size_t comma = std::min(addresses.find(',', start), addresses.size());
    if (!plainAddress(addresses.substr(start, comma - start))) return false;
    start = comma + 1;
  }
  return true;
}

// Only links a browser or store opens, and mail links that only name addresses; anything else
// (an option, a file path, a mail link with headers or attachments) is refused.
bool isSafeLink(std::string_view url) {
  if (hasControlOrBlank(url)) return false;
  if (url.starts_with("mailto:")) return plainMailto(url.substr(7));
  for (std::string_view s : {"http://", "https://", "market://"})
    if (url.starts_with(s)) return url.size() > s.size();
  return false;
}

// Openers started and not yet collected: only these are waited for, never another child.
std::vector<pid_t>& openers() { return state().openers; }

void collectFinishedOpeners() {
  // waitpid gives 0 while the child still runs, so that pid stays. The pid itself (ended, now
  // reaped) or -1 (nothing to wait for) drops it from the list.
  std::erase_if(openers(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

int Device::systemMemoryMB() {
  State& s = state();
  if (s.memory) return *s.memory;
  if (!s.memTotal) s.memTotal = readMemTotalMB();
  return *s.memTotal;
}

void Device::overrideMemoryMB(std::optional<int> mb) { state().memory = mb; }

bool Device::networkReachable() {
  if (state().network) return *state().network;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface may have no address at all, so the null test must come before sa_family is
    // read.
    if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = a->ifa_addr->sa_family;
    if (family == AF_INET || family == AF_INET6) up = true;
  }
  freeifaddrs(list);
  return up;
}

void Device::overrideNetwork(std::optional<bool> reachable) { state().network = reachable; }
std::optional<bool> Device::networkOverride() { return state().network; }

std::string Device::packageIdentifier() { return state().packageId; }
void Device::setPackageIdentifier(std::string id) { state().packageId = std::move(id); }

std::filesystem::path Device::defaultDataDirectory() {
  // A variable that is set but empty counts as unset; otherwise the path would become relative.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "busdrive";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local/share/busdrive";
  return std::filesystem::current_path() / "busdrive-data";
}

std::filesystem::path Device::dataDirectory() {
  if (state().dataDir.empty()) state().dataDir = defaultDataDirectory();
  return state().dataDir;
}

void Device::setDataDirectory(std::filesystem::path dir) { state().dataDir = std::move(dir); }

void Device::setHeadless(bool headless) { state().headless = headless; }
bool Device::headless() { return state().headless; }

void Device::openLink(const std::string& url) {
  state().lastLink = url;  // what the game asked for, refused or not (tests and the driver)
  // Checked before it is logged: a link is outside data, and a refused one is shown escaped.
  if (!isSafeLink(url)) {
    log::warn("Not opening a link that is not a web, store or plain mail link: " + log::printable(url, 200));
    return;
  }
  log::info("Open link: " + url);
  if (state().headless) return;
  collectFinishedOpeners();
  pid_t pid = 0;
  // The link is one whole argument, and the accepted prefixes keep it from starting with '-' and
  // being read as an option. The list must end with nullptr.
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    log::warn("Could not start xdg-open to open the link");
    return;
  }
  // Not waited for here: an opener that is done is collected at the next link.
  openers().push_back(pid);
}

std::size_t Device::openersRunning() {
  collectFinishedOpeners();
  return openers().size();
}

const std::string& Device::lastOpenedLink() { return state().lastLink; }

void Device::quit() { state().quit = true; }
bool Device::quitRequested() { return state().quit; }
void Device::clearQuit() { state().quit = false; }

Event<>& Device::lowMemory() { return state().lowMemory; }

EnginePart Device::enginePart() { return g_state.make(); }

void Device::raiseLowMemory() { lowMemory().fire(); }

void Device::installSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onSigUsr1;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGUSR1, &sa, nullptr);
}

void Device::pollSignals() {
  // Reading and clearing in one step loses no signal that arrives in between; several signals
  // before a poll fire the event once.
  if (g_lowMemorySignal.exchange(false)) raiseLowMemory();
}

Resolution Device::currentResolution() { return state().resolution; }
void Device::setCurrentResolution(Resolution r) { state().resolution = r; }

void Device::requestResolution(int width, int height, bool fullScreen) {
  // A size that isn't positive is ignored, and a request already waiting stays.
  if (width <= 0 || height <= 0) return;
  state().request = Resolution{width, height, fullScreen};
  // Without a window the request takes effect at once.
  if (state().headless) state().resolution = *state().request;
}

std::optional<Resolution> Device::takeResolutionRequest() {
  // Copied before the reset, so each request is handed out once and the next call returns empty.
  auto r = state().request;
  state().request.reset();
  return r;
}

std::tm Device::localTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  if (state().date) {
    t.tm_year = state().date->tm_year;
    t.tm_mon = state().date->tm_mon;
    t.tm_mday = state().date->tm_mday;
    // The time of day stays the real one. mktime works on a copy because it may also adjust the
    // hour, for example around a clock change.
    std::tm copy = t;
    std::mktime(&copy);  // fills the weekday and day of year
    t.tm_wday = copy.tm_wday;
    t.tm_yday = copy.tm_yday;
  }
  return t;
}

bool Device::overrideDate(const std::string& s) {
  int y = 0, m = 0, d = 0;
  char extra = 0;
  // The trailing %c catches leftovers: "2024-02-29x" converts four items, not three, and is
  // refused. A refused date leaves the earlier override as it was.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3) return false;
  if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  // Noon, so that a one-hour clock change can't move mktime's result to another day.
  t.tm_hour = 12;
  std::tm check = t;
  std::mktime(&check);
  if (check.tm_mday != d || check.tm_mon != m - 1) return false;  // no 31 April
  state().date = t;
  return true;
}

void Device::clearDateOverride() { state().date.reset(); }

// The data directory and the headless flag keep their values.
void Device::resetForTests() {
  State& s = state();
  s.memory.reset();
  s.network.reset();
  s.packageId = "org.busdrive.game";
  s.lastLink.clear();
  s.quit = false;
  s.resolution = Resolution{};
  s.request.reset();
  s.date.reset();
  lowMemory().clear();
}

}  // namespace bd
