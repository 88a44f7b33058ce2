// SPDX-License-Identifier: Apache-2.0
#include "menu_session.h"

#include "app/app.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/physics/components/physics_components.h"
#include "platform/store/settings_store.h"

namespace bd::bench {

// Called by open() before the first scene loads, and again by the consent screen's benchmark to
// put back the two keys it deletes.
void returningPlayer() {
  SettingsStore& s = SettingsStore::instance();
  s.setInt("UserConsent", 1);
  s.setInt("NoAdsAllow", 0);
  s.setInt("initReward", 1);
  s.setInt("Cash", 2500);
  s.setInt("DailyCalendar.Claimed", 1);
  s.setString("DailyCalendar.Date", "2099-01-01");
  s.setString("SimpleMode", "true");
  s.setString("CurrentDifficulty", "Easy");
}

bool MenuSession::open() {
  if (m_open) return true;
  log::setEcho(false);
  WindowOptions o;
  o.vsync = false;  // measure the drawing, not the display's refresh
  if (!m_session.open(o)) return false;
  SceneRenderer::setActive(&m_session.scene());
  registerAllTypes();
  linkPlatformToGame();
  Runtime::get().setPhysics(&PhysicsSystem::get());
  // The callback holds this session's address, so the session has to live as long as the runtime
  // may call it.
  Runtime::get().onRender = [this] { m_session.scene().draw(); };
  AdNetworkSettings::setFill(false);
  // Has to come before load(0), so that the start-up scene finds the consent already answered.
  returningPlayer();
  setBuildList(assetsDirectory());
  m_open = true;
  return load(0);
}

bool MenuSession::load(int index) {
  const BuildEntry* e = SceneManager::get().entry(index);
  if (!e || !SceneManager::get().loadNow(*e)) return false;
  frame();
  return true;
}

void MenuSession::frame() {
  Runtime::get().frame();
  // The frame draws through onRender, so the swap comes after it.
  m_session.window().swap();
}

std::string MenuSession::sceneName() const { return SceneManager::get().activeScene()->name(); }

// A scene already active at the call still takes one frame; one that becomes active only in the
// last frame allowed gives false.
bool MenuSession::framesUntilScene(const std::string& name, int limit) {
  for (int i = 0; i < limit; ++i) {
    const bool there = sceneName() == name;
    frame();  // a scene loaded at the end of a frame is first drawn in the next
    if (there) return true;
  }
  return false;
}

}  // namespace bd::bench
