// SPDX-License-Identifier: Apache-2.0
#include "platform/services/remote_services.h"

namespace bd {
namespace {

// The info record of the last fetch, as class-level values for the driver's `get`.
struct FetchInfo {
  // Enums are handed out as their int values. The getters ask the service at the time of the call,
  // so the driver sees the current record without a copy to keep in step.
  static int lastFetchStatus() { return static_cast<int>(RemoteConfigService::get().info().lastFetchStatus); }
  static int lastFetchFailureReason() {
    return static_cast<int>(RemoteConfigService::get().info().lastFetchFailureReason);
  }
  // Milliseconds since the epoch, near 1.7e12, are far below 2^53, so the double holds them
  // exactly.
  static double throttledEndTime() { return static_cast<double>(RemoteConfigService::get().info().throttledEndTime); }
  static double fetchTime() { return static_cast<double>(RemoteConfigService::get().info().fetchTime); }
  static std::string lastError() { return RemoteConfigService::get().info().lastError; }
  // Comes from the address lookup, not the fetch record; empty when no usable address is set.
  static std::string server() { return ServicesAddress::base(); }
  static std::string lastAnswer() { return RemoteConfigService::get().info().lastAnswer; }
  static void describe(TypeBuilder<FetchInfo>& t) {
    t.staticProperty("lastFetchStatus", &FetchInfo::lastFetchStatus)
        .staticProperty("lastFetchFailureReason", &FetchInfo::lastFetchFailureReason)
        .staticProperty("throttledEndTime", &FetchInfo::throttledEndTime)
        .staticProperty("fetchTime", &FetchInfo::fetchTime)
        .staticProperty("lastError", &FetchInfo::lastError)
        .staticProperty("server", &FetchInfo::server)
        .staticProperty("lastAnswer", &FetchInfo::lastAnswer);
  }
};

}  // namespace

void registerRemoteServiceTypes() {
  Registry& r = Registry::get();
  r.add<ConfigValue>("ConfigValue");
  r.add<FetchInfo>("FetchInfo");
}

void resetRemoteServicesForTests() {
  RemoteConfigService::get().resetForTests();
  PushService::get().resetForTests();
  CrashUpload::get().resetForTests();
  ServicesApp::resetForTests();
  // Removes the address set for this run, so base() goes back to the environment variable and then
  // the setting.
  ServicesAddress::setForThisRun(std::nullopt);
}

}  // namespace bd
