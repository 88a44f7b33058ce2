// SPDX-License-Identifier: Apache-2.0
#include "menus/full_screen_setting.h"

#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

namespace bd {

namespace {

// The window's size before it went full screen, to go back to (window pixels).
Resolution g_windowed{1280, 720, false};
bool g_appliedThisRun = false;

}  // namespace

void FullScreenSetting::onCreate() {
  if (Toggle* t = toggle.get()) t->valueChanged.subscribe(this, &FullScreenSetting::toggled);
  if (g_appliedThisRun) return;
  g_appliedThisRun = true;
  SettingsStore& store = SettingsStore::instance();
  if (store.hasKey(kKey) && (store.getInt(kKey) == 1) != Device::currentResolution().fullScreen)
    SetFullScreen(store.getInt(kKey) == 1);
}

void FullScreenSetting::onFrame() {
  Toggle* t = toggle.get();
  const bool shown = t && t->object().activeInHierarchy();
  // Only as it comes into view: a request of its own takes a frame or two to reach the window.
  if (shown && !m_toggleShown) t->setIsOnWithoutNotify(Device::currentResolution().fullScreen);
  m_toggleShown = shown;
}

void FullScreenSetting::windowOpenedInChosenMode() { g_appliedThisRun = true; }

void FullScreenSetting::resetForTests() {
  g_appliedThisRun = false;
  g_windowed = Resolution{1280, 720, false};
}

void FullScreenSetting::SetFullScreen(bool on) {
  SettingsStore::instance().setInt(kKey, on ? 1 : 0);
  const Resolution now = Device::currentResolution();
  if (on == now.fullScreen) return;
  if (on) {
    g_windowed = now;
    Device::requestResolution(now.width, now.height, true);
  } else {
    Device::requestResolution(g_windowed.width, g_windowed.height, false);
  }
}

void FullScreenSetting::describe(TypeBuilder<FullScreenSetting>& t) {
  t.field("toggle", &FullScreenSetting::toggle).op("SetFullScreen", &FullScreenSetting::SetFullScreen);
}

}  // namespace bd
