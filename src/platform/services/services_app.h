#pragma once
// SPDX-License-Identifier: Apache-2.0
// The remote services' app, which the remote configuration, push messages and crash reporting hang
// off, and the analytics switch. The dependency check always finds the services available here (it
// completes at the next frame with status 0); obtaining the default app the first time starts crash
// reporting (the handlers, and the reports of earlier runs) and push polling.
#include "platform/services/service_task.h"

#include <memory>
#include <string>

namespace bd {

class EnginePart;

enum class DependencyStatus { Available = 0, UnavailableDisabled = 1, UnavailableInvalid = 2, UnavailableOther = 6 };

class ServicesApp {
 public:
  static std::shared_ptr<ServiceTask> checkAndFixDependenciesAsync();
  static ServicesApp& defaultInstance();
  // The default app and the services' start-up flags, made by the engine.
  static EnginePart enginePart();
  ServicesApp() = default;  // the engine's one default app is reached through defaultInstance()
  const std::string& name() const { return m_name; }
  static void resetForTests();

 private:
  std::string m_name = "[DEFAULT]";
};

// Analytics: the game only switches data collection on; nothing is collected on a desktop.
class Analytics {
 public:
  static void setAnalyticsCollectionEnabled(bool on);
  static bool collectionEnabled();
};

}  // namespace bd
