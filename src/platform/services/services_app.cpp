// SPDX-License-Identifier: Apache-2.0
#include "platform/services/services_app.h"

#include "platform/core/main_thread.h"
#include "platform/device/device.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/push_service.h"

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

void ServicesApp::resetForTests() {
  g_started = false;
  g_collection = false;
}

void Analytics::setAnalyticsCollectionEnabled(bool on) { g_collection = on; }
bool Analytics::collectionEnabled() { return g_collection; }

}  // namespace bd
