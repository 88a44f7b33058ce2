// SPDX-License-Identifier: Apache-2.0
#include "platform/engine/engine.h"

#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/ad_scheduler.h"
#include "platform/ads/app_open_network.h"
#include "platform/ads/mediation_network.h"
#include "platform/audio/model/audio_model.h"
#include "platform/core/asset_registry.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/input/game/driving_input.h"
#include "platform/input/game/game_input.h"
#include "platform/input/game/key_bindings.h"
#include "platform/input/rumble.h"
#include "platform/net/web_request.h"
#include "platform/notice/notice.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/physics/components/physics_components.h"
#include "platform/render/art_cache.h"
#include "platform/render/frames_shown.h"
#include "platform/render/model/model_asset.h"
#include "platform/render/model/render_model.h"
#include "platform/replay/build_id.h"
#include "platform/services/crash_upload.h"
#include "platform/services/push_service.h"
#include "platform/services/remote_config_service.h"
#include "platform/services/services_address.h"
#include "platform/services/services_app.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"

namespace bd {
namespace {
// Builds the platform's parts one by one into a list and takes them down from its end. The
// constructor and restart() both fill the list through make(), and the destructor and restart()
// empty it through letGo(). Running engines form a stack through g_current and each one's m_outer,
// so they must be destroyed in the reverse order of their making.
Engine* g_current = nullptr;  // the innermost engine running
}  // namespace

// m_outer takes the old g_current before the body replaces it: with A running, making B stores A
// in B, and destroying B puts A back.
Engine::Engine(std::vector<PartMaker> above) : m_above(std::move(above)), m_outer(g_current) {
  g_current = this;
  make();
}

Engine::~Engine() {
  // Runs while g_current is still this engine, so teardown code that calls current() gets the
  // engine it belongs to.
  letGo();
  g_current = m_outer;
}

Engine& Engine::current() {
  if (!g_current) noEngineFor("the engine");
  return *g_current;
}

// m_above is kept, so the same makers run again. make() only appends, so the list must be emptied
// first.
void Engine::restart() {
  letGo();
  make();
}

void Engine::make() {
  // The order of the header: each object may use those made before it.
  const PartMaker platform[] = {
      log::enginePart,           main_thread::enginePart,      Registry::enginePart,
      AssetShelves::enginePart,  Device::enginePart,           SettingsStore::enginePart,
      Runtime::enginePart,       SceneManager::enginePart,     PhysicsSystem::enginePart,
      RenderSettings::enginePart, ModelLibrary::enginePart,    art::enginePart,
      framesShownEnginePart,
      UiSystem::enginePart,      AudioSource::enginePart,      Input::enginePart,
      KeyBindings::enginePart,   DrivingInput::enginePart,     Rumble::enginePart,
      VehicleGameLink::enginePart, Autopilot::enginePart,      PathGameLink::enginePart,
      replay::enginePart,        WebRequest::enginePart,       ServicesAddress::enginePart,
      ServicesApp::enginePart,   RemoteConfigService::enginePart, PushService::enginePart,
      CrashUpload::enginePart,
      AdNetworkSettings::enginePart, AdScheduler::enginePart,  MediationNetwork::enginePart,
      AppOpenNetwork::enginePart, FullScreenAdvert::enginePart, noticeEnginePart,
  };
  for (const PartMaker& m : platform) m_parts.push_back(m());
  // The platform's own wiring: physics steps with the frame.
  Runtime::get().setPhysics(&PhysicsSystem::get());
  // These run after the physics wiring, so a maker here may rely on it. An empty std::function in
  // the list would throw when called.
  for (const PartMaker& m : m_above) m_parts.push_back(m());
}

void Engine::letGo() {
  // Without parts, this engine has no scene manager of its own to shut down.
  if (m_parts.empty()) return;
  // The scenes' behaviours hear their teardown while everything they may call is still there.
  SceneManager::get().shutdown();
  // Taken from the back one at a time, because clear() promises no order: parts 1, 2, 3 go as 3,
  // 2, 1.
  while (!m_parts.empty()) {
    m_parts.back().letGo();
    m_parts.pop_back();
  }
}

}  // namespace bd
