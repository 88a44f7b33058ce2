// SPDX-License-Identifier: Apache-2.0
#include "platform/services/services_address.h"

#include "platform/device/device.h"
#include "platform/net/web_request.h"
#include "platform/store/settings_store.h"

#include <cstdlib>

namespace bd {
namespace {

// Unset and empty differ: an empty address still takes precedence in base() and results in no
// server.
std::optional<std::string>& runAddress() {
  static std::optional<std::string> a;
  return a;
}

std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

bool isLoopback(const std::string& address) {
  for (const char* prefix : {"http://127.", "http://localhost", "http://[::1]", "https://127.", "https://localhost"})
    if (address.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

// The first source present decides: this run's address, a non-empty environment variable, then the
// setting. If it is not a web address the result is empty, with no fall back to the next source.
std::string ServicesAddress::base() {
  std::string a;
  if (runAddress()) a = *runAddress();
  else if (const char* env = std::getenv(kEnvironment); env && *env) a = env;
  else a = SettingsStore::instance().getString(kSetting);
  a = withoutTrailingSlash(a);
  return WebRequest::isWebAddress(a) ? a : std::string();
}

void ServicesAddress::setForThisRun(std::optional<std::string> address) { runAddress() = std::move(address); }

bool ServicesAddress::reachable() {
  const std::string a = base();
  if (a.empty()) return false;
  // A forced network state comes before the loopback test, so forcing the network off also cuts
  // off a local server.
  if (const auto forced = Device::networkOverride()) return *forced;
  return isLoopback(a) || Device::networkReachable();
}

std::string ServicesAddress::resolve(const std::string& url) {
  if (WebRequest::isWebAddress(url)) return url;
  if (url.empty() || url.find("://") != std::string::npos) return {};
  const std::string b = base();
  if (b.empty()) return {};
  return b + (url.front() == '/' ? "" : "/") + url;
}

std::filesystem::path ServicesAddress::cacheFolder() { return Device::dataDirectory() / "http-cache"; }

}  // namespace bd
