#pragma once
// SPDX-License-Identifier: Apache-2.0
// A clean advert world for each test: both simulated networks fresh, the start-up flags false,
// the settings store empty and in memory, the device online and headless (so a finished advert
// closes by itself). Scenes come from tests/ads/scenes.
#include "../core/core_fixture.h"

#include "ads/ads.h"
#include "platform/ads/ad_networks.h"
#include "platform/core/scene_loader.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace bd::test {

// The gameplay operations a reward runs, counted.
class RewardSink : public Behaviour {
 public:
  int moreTime = 0, respawn = 0, health = 0, doubled = 0;
  void GetMoreTime() { ++moreTime; }
  void ReSpawnAfterVideo() { ++respawn; }
  void ReHealthAfterVideo() { ++health; }
  void DoubleReward() { ++doubled; }
  static void describe(TypeBuilder<RewardSink>& t) {
    t.field("moreTime", &RewardSink::moreTime)
        .op("GetMoreTime", &RewardSink::GetMoreTime)
        .op("ReSpawnAfterVideo", &RewardSink::ReSpawnAfterVideo)
        .op("ReHealthAfterVideo", &RewardSink::ReHealthAfterVideo)
        .op("DoubleReward", &RewardSink::DoubleReward);
  }
};

// A screen that asks in the completion-event form (like the mode selection's free cash): it
// subscribes at the click and unsubscribes itself when the reward arrives.
class CompletionScreen : public Behaviour {
 public:
  int cash = 0;
  void WatchVideo() {
    KestrelAdsManager::OnRewardedAdCompletedEvent.subscribe(this, &CompletionScreen::OnRewarded);
    if (KestrelAdsManager* m = KestrelAdsManager::instance) m->showRewardedVideoAd();
  }
  void OnRewarded() {
    KestrelAdsManager::OnRewardedAdCompletedEvent.unsubscribe(this, &CompletionScreen::OnRewarded);
    cash += 1000;
  }
  static void describe(TypeBuilder<CompletionScreen>& t) {
    t.field("cash", &CompletionScreen::cash).op("WatchVideo", &CompletionScreen::WatchVideo);
  }
};

inline std::filesystem::path adsScene(const std::string& file) {
  return std::filesystem::path(BD_SOURCE_DIR) / "tests/ads/scenes" / file;
}

class AdsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerUiModel();
    registerAdTypes();
    Registry::get().add<RewardSink>("RewardSink");
    Registry::get().add<CompletionScreen>("CompletionScreen");
    ad_networks::resetForTests();
    UiSystem::get().reset();
    SettingsStore::instance().resetForTests();
    Device::resetForTests();
    Device::overrideNetwork(true);
    Device::setHeadless(true);
    gameState.reset();
    SceneManager::get().setBuildList({{0, "Start", adsScene("startup.json")},
                                      {1, "MainMenu", {}},
                                      {7, "GamePlay", adsScene("gameplay.json")}});
  }
  void TearDown() override {
    CoreTest::TearDown();
    ad_networks::resetForTests();
    gameState.reset();
    Device::resetForTests();
  }

  // Frames worth `seconds` of real time (1/60 s each).
  static void waitSeconds(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }

  static void load(const std::string& name) {
    const BuildEntry* e = SceneManager::get().entry(name);
    ASSERT_NE(e, nullptr);
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadNow(*e, &error)) << error;
  }
  // The start-up scene with its managers, run until both networks have answered their first
  // loads and the first app-open advert (5 s) has been shown and closed.
  void startGame() {
    load("Start");
    waitSeconds(8);
  }
  // Then the gameplay scene, run for its first frame.
  void startGameplay() {
    startGame();
    load("GamePlay");
    frames(1);
  }

  static std::size_t count(const std::string& text) {
    const auto lines = log::lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  static bool pressPath(const std::string& path) {
    SceneObject* o = findObject(path);
    Button* b = o ? o->getBehaviour<Button>() : nullptr;
    return b && UiSystem::press(*b);
  }
  // The player's tap on the advert's close control.
  static bool tapClose() {
    Button* b = FullScreenAdvert::closeButton();
    return b && UiSystem::press(*b);
  }
};

}  // namespace bd::test
