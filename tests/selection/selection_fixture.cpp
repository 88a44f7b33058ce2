// SPDX-License-Identifier: Apache-2.0
#include "selection_fixture.h"

#include "../support/game_fixture.h"

#include "app/app.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/mediation_network.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace bd::test {

// The order matters: types are registered and the build list is set before entry 0 can load, and
// the advert timings are in place before that scene starts. A failed load is fatal but only leaves
// this function, so a derived SetUp has to check HasFatalFailure before going on.
void SelectionTest::SetUp() {
  registerGame();
  resetGameWorld();
  setBuildList(std::filesystem::path(BD_SOURCE_DIR) / "assets");
  Device::overrideNetwork(true);
  AdNetworkSettings::setLatency(0.05);
  // At 60 frames a second this is about 18 frames, far below the 600 that the waiting helpers
  // allow.
  AdNetworkSettings::setRewardedSeconds(0.3);
  AdNetworkSettings::setInterstitialSeconds(0.2);
  AdNetworkSettings::setAppOpenSeconds(0.2);
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadNow(*SceneManager::get().entry(0), &error)) << error;
  frames(1);
}

// Scenes are shut down first, while the runtime they ran on is still in place.
void SelectionTest::TearDown() {
  SceneManager::get().shutdown();
  Runtime::get().resetForTests();
}

void SelectionTest::open(const std::string& scene) {
  SceneManager::get().loadScene(scene);
  // The requested scene becomes the active one during this frame, so its name can be checked only
  // afterwards.
  frames(1);
  ASSERT_EQ(sceneName(), scene) << SceneManager::get().lastError();
  frames(1);
}

void SelectionTest::frames(int n) {
  for (int i = 0; i < n; ++i) Runtime::get().frame();
}

void SelectionTest::seconds(float s) {
  // Rounds up to whole frames, so 0.51 s gives 31. The small subtraction stops float error from
  // adding a frame: 0.5 s stays at 30 even if the division yields 30.00001.
  frames(static_cast<int>(std::ceil(s / Runtime::get().fixedFrameTime() - 1e-3f)));
}

std::string SelectionTest::sceneName() { return SceneManager::get().activeScene()->name(); }
int SelectionTest::sceneIndex() { return SceneManager::get().activeScene()->buildIndex(); }

SceneObject& SelectionTest::object(const std::string& path) {
  SceneObject* o = findObject(path);
  // Throwing makes a mistyped path fail the test with the path in the message, where a null
  // pointer would crash it.
  if (!o) throw std::runtime_error("no object '" + path + "'");
  return *o;
}

// An object counts as hidden when a parent is inactive, even if its own flag is on.
bool SelectionTest::shown(const std::string& path) { return object(path).activeInHierarchy(); }

std::string SelectionTest::textOf(const std::string& path) {
  Text* t = object(path).getBehaviour<Text>();
  if (!t) throw std::runtime_error("no text on '" + path + "'");
  return t->text;
}

Button& SelectionTest::buttonOf(const std::string& path) {
  Button* b = object(path).getBehaviour<Button>();
  if (!b) throw std::runtime_error("no button on '" + path + "'");
  return *b;
}

Image& SelectionTest::imageOf(const std::string& path) {
  Image* i = object(path).getBehaviour<Image>();
  if (!i) throw std::runtime_error("no image on '" + path + "'");
  return *i;
}

bool SelectionTest::press(const std::string& path) {
  // The result is kept before the frame runs, since that frame may replace the scene and the
  // button with it.
  const bool pressed = UiSystem::press(buttonOf(path));
  frames(1);
  return pressed;
}

void SelectionTest::untilVideoReady() {
  // Gives up after 600 frames, 10 seconds of game time. When a video is ready already, no frame is
  // run.
  for (int i = 0; i < 600; ++i) {
    if (MediationNetwork::get().isRewardedVideoAvailable() && !FullScreenAdvert::showing()) return;
    frames(1);
  }
  FAIL() << "no rewarded video became ready";
}

void SelectionTest::untilAdvertClosed() {
  for (int i = 0; i < 600 && FullScreenAdvert::showing(); ++i) frames(1);
  ASSERT_FALSE(FullScreenAdvert::showing());
  // One more frame after the advert has gone, so that work left for the next frame is done before
  // the test checks results.
  frames(1);
}

// Counts rewarded videos whichever control asked for them.
int SelectionTest::videosShown() { return MediationNetwork::get().shownCount("rewarded"); }

// Matches substrings and counts lines, so a line holding the text twice counts once.
int SelectionTest::logCount(const std::string& text) {
  const auto lines = log::lines();
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace bd::test
