#include "platform/services/services_app.h"

#include "platform/core/main_thread.h"
#include "platform/device/device.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/push_service.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>

namespace bd {
namespace {
bool g_started = false;
bool g_collection = false;
}  // namespace

std::shared_ptr<ServiceTask> ServicesApp::checkAndFixDependenciesAsync() {
  auto task = std::make_shared<ServiceTask>();
  main_thread::post([task] { task->finish(ServiceTask::Outcome::Completed, static_cast<int>(DependencyStatus::Available)); });
  return task;
}

ServicesApp& ServicesApp::defaultInstance() {
  static ServicesApp app;
  if (!g_started) {
    g_started = true;
    const auto data = Device::dataDirectory();
    CrashReporter::install(data);
    CrashReporter::reportPending(data, CrashReporter::consent && CrashReporter::consent());
    PushService::get().startPolling();
  }
  return app;
}

bool ServicesApp::started() { return g_started; }

void ServicesApp::resetForTests() {
  g_started = false;
  g_collection = false;
}

void Analytics::setAnalyticsCollectionEnabled(bool on) { g_collection = on; }
bool Analytics::collectionEnabled() { return g_collection; }

void Analytics::logEvent(const std::string& name) {
  if (!g_collection) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::ofstream out(Device::dataDirectory() / "analytics.jsonl", std::ios::app);
  out << nlohmann::json{{"event", name}, {"time", ms.count()}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
      << "\n";
}

}  // namespace bd
