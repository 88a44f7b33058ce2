// SPDX-License-Identifier: Apache-2.0
#include "platform/services/services_app.h"

#include "platform/core/installed.h"

#include "platform/core/main_thread.h"
#include "platform/device/device.h"
#include "platform/services/crash_reporter.h"
#include "platform/services/push_service.h"

namespace bd {
namespace {
// Runs the services' one-time start-up behind the default app and keeps the flags for it, with the
// analytics switch, in one object made through enginePart(). The first defaultInstance() call does
// the work; later ones only return the app.
struct Started {
  ServicesApp app;
  bool started = false;
  bool collection = false;
};
Installed<Started> g_app;  // made by the engine
}  // namespace

EnginePart ServicesApp::enginePart() { return g_app.make(); }

std::shared_ptr<ServiceTask> ServicesApp::checkAndFixDependenciesAsync() {
  auto task = std::make_shared<ServiceTask>();
  main_thread::post([task] { task->finish(ServiceTask::Outcome::Completed, static_cast<int>(DependencyStatus::Available)); });
  return task;
}

ServicesApp& ServicesApp::defaultInstance() {
  Started& s = *g_app;
  if (!s.started) {
    // Set before the calls below, so a call back into defaultInstance() from one of them would not
    // start everything twice.
    s.started = true;
    const auto data = Device::dataDirectory();
    CrashReporter::install(data);
    CrashReporter::reportPending(data, CrashReporter::consent && CrashReporter::consent());
    PushService::get().startPolling();
  }
  return s.app;
}

// Only clears the flags and stops nothing: the next defaultInstance() runs the whole start-up
// again.
void ServicesApp::resetForTests() {
  g_app->started = false;
  g_app->collection = false;
}

void Analytics::setAnalyticsCollectionEnabled(bool on) { g_app->collection = on; }
bool Analytics::collectionEnabled() { return g_app->collection; }

}  // namespace bd
