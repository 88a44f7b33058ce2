#pragma once
// SPDX-License-Identifier: Apache-2.0
// The small listeners on the platform services beside the remote configuration:
//   PushNotifications     — logs what the push-message service delivers (Init() subscribes it)
//   CrashReportingInit    — starts the remote services' default app, which crash reporting needs,
//                           shows the push registration token and subscribes to the push topic
//   MediationEventManager — hooks the mediation network's impression reports
// None of them changes game state; their output is log lines and one text widget.
#include "platform/ads/ad_records.h"
#include "platform/core/instance_ref.h"
#include "platform/core/registry.h"
#include "platform/services/push_service.h"
#include "platform/services/services_app.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

// Each line of a push message as PushNotifications logs it.
std::vector<std::string> pushMessageLines(const PushMessage& message);

class PushNotifications : public Behaviour {
 public:
  bool isReady = false;

  void Init();
  void OnTokenReceived(std::string sender, std::string token);
  void OnMessageReceived(std::string sender, PushMessage message);
  void DebugLog(std::string text);

  void onDestroy() override;
  static void describe(TypeBuilder<PushNotifications>& t);
};

class CrashReportingInit : public Behaviour {
 public:
  Ref<Text> device_token_text;
  Ref<Text> data_text;  // not written by the game
  std::string deviceToken;
  ServicesApp* app = nullptr;

  void sgo();
  void OnTokenReceived(std::string sender, std::string token);
  void OnMessageReceived(std::string sender, PushMessage message);

  void onFirstActive() override;
  static void describe(TypeBuilder<CrashReportingInit>& t);

 private:
  std::string appName() const { return app ? app->name() : std::string(); }
};

class MediationEventManager : public Behaviour {
 public:
  static inline InstanceRef<MediationEventManager> instance;  // the one kept for the run
  std::string AppKey;

  void ImpressionSuccessEvent(AdImpression impression);

  void onCreate() override;
  void onActivate() override;
  void onDestroy() override;
  static void describe(TypeBuilder<MediationEventManager>& t);
};

}  // namespace bd
