#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the services server is (remote configuration, campaign pictures, the promotion archive,
// push messages, crash reports). In order: an address set for this run (the driver's
// `remote serve`), the environment variable BUSDRIVE_SERVICES, the setting "ServicesServer".
// With none, or with the device's network off, every service keeps its defaults and nothing waits.
#include <filesystem>
#include <optional>
#include <string>

namespace bd {

class ServicesAddress {
 public:
  static constexpr const char* kEnvironment = "BUSDRIVE_SERVICES";
  static constexpr const char* kSetting = "ServicesServer";

  // "http://127.0.0.1:8123" (no trailing slash), or empty when none is set.
  static std::string base();
  static void setForThisRun(std::optional<std::string> address);
  // The server can be asked now: an address is set and the network is on. A loopback server is
  // reachable without any other network, unless the device's network is switched off.
  static bool reachable();
  // An absolute http(s) address stays as it is; a relative one ("promotion/x.zip") is taken under
  // the server's address; anything else gives the empty string.
  static std::string resolve(const std::string& url);
  // The folder of the game's HTTP cache of documents (http_cache.h), in the data folder.
  static std::filesystem::path cacheFolder();
};

}  // namespace bd
