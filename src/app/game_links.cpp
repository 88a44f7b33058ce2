// SPDX-License-Identifier: Apache-2.0
// The links between the platform layers and the game: the vehicle controller's and the path
// follower's view of the level, the keys that clear effects, the app's pause state behind
// full-screen adverts, the pause of a running level when the app leaves the foreground, the
// player's driving keys, whether the app-open advert greets a returning player, and starting a
// level directly.
#include "app/app.h"
#include "app/app_pause.h"

#include "level/focus_pause.h"
#include "level/level_entry.h"
#include "level/main_script.h"
#include "platform/ads/ad_overlay.h"
#include "platform/ads/advert_art.h"
#include "platform/core/scene.h"
#include "platform/input/game/game_input.h"
#include "platform/input/game/key_bindings.h"
#include "platform/store/settings_store.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/progress.h"
#include "track/track.h"

namespace bd {

void linkPlatformToGame() {
  VehicleGameLink& link = VehicleGameLink::get();
  if (link.inBrakeZone) return;  // linked already: each engine's links start empty
  link.inBrakeZone = [] { return DataStorage::InBrakezone; };
  link.groundCheckMask = [] {
    MainScript* ms = MainScript::Instance();
    return ms ? ms->GroundCheckMask : LayerMask::everything();
  };
  link.setRayHitPoint = [](const Vec3& p) {
    if (MainScript* ms = MainScript::Instance()) ms->RayHitPoint = p;
  };
  link.isJumping = [] {
    MainScript* ms = MainScript::Instance();
    return ms && ms->IsJumping;
  };
  link.speedBar = []() -> Image* {
    MainScript* ms = MainScript::Instance();
    return ms ? ms->CanvasObj.SpeedBar.get() : nullptr;
  };
  link.autoBraking = [] { return DataStorage::AutoBraking; };
  link.setAutoBraking = [](bool on) { DataStorage::AutoBraking = on; };
  link.storedSoundVolume = [] { return DataStorage::SoundVolume(); };
  link.barBonus = [](int vehicle) { return DataStorage::UpgradeStatus(vehicle) == 1 ? 10 : 0; };  // the garage's upgrade

  // Effects that a key clears away (Z, X, C) read the keyboard through the game's input facade.
  TrackKeys::get().keyDown = [](Key k) { return Input::getKeyDown(k); };

  // A player who has answered the consent question or been paid the welcome cash has played before.
  setReturningPlayer([] {
    const SettingsStore& s = SettingsStore::instance();
    return s.getInt("UserConsent") == 1 || s.hasKey("NoAdsAllow") || s.getInt("initReward") == 1;
  });
  // A full-screen advert is a screen in front of the game: the app pauses while it is up.
  FullScreenAdvert::showingChanged().subscribe(nullptr, "app pause",
                                               [](bool up) { AppPause::get().setAdvertShowing(up); });
  // Leaving the window (or minimising it) pauses a running level as its pause button would.
  AppPause::get().leftForeground = [] { focus_pause::pauseRunningLevel("focus"); };

  // The player's driving keys, as they were last set.
  KeyBindings::current().load(SettingsStore::instance());
  KeyBindings::changed();

  PathGameLink& path = PathGameLink::get();
  path.holdStill = [] { return DataStorage::Level_Fail; };
  path.flightEnded = [] {
    if (MainScript* ms = MainScript::Instance()) ms->JumpAction(false);
  };
}

std::string levelOffLists(int level, int vehicle) {
  MainScript* ms = MainScript::Instance();
  if (!ms) return "the gameplay scene is not loaded";
  const auto levels = static_cast<int>(ms->GameThings.size());
  const auto buses = static_cast<int>(ms->AllPlayers.size());
  if (level < 0 || level >= levels)
    return "no level " + std::to_string(level) + ": MainScript.GameThings holds levels 0 to " + std::to_string(levels - 1);
  if (vehicle < -1 || vehicle >= buses)
    return "no vehicle " + std::to_string(vehicle) + ": MainScript.AllPlayers holds buses 0 to " + std::to_string(buses - 1);
  return {};
}

void startLevel(int level, int vehicle) { playLevelDirectly(level, vehicle); }

std::string playLevel(int level, int vehicle, const std::function<void()>& stepFrame) {
  // With the gameplay scene up, its lists say at once whether the level is there.
  if (MainScript::Instance())
    if (std::string off = levelOffLists(level, vehicle); !off.empty()) return off;
  playLevelDirectly(level, vehicle);
  stepFrame();  // the load happens at the end of this frame
  if (!MainScript::Instance()) {
    if (const std::string& error = SceneManager::get().lastError(); !error.empty()) return error;
    // The level was refused before any load: the gameplay scene's own lists say why.
    SceneManager::get().loadScene("GamePlay");
    stepFrame();
    std::string off = levelOffLists(level, vehicle);
    return off.empty() ? "level " + std::to_string(level) + " did not start (the log says why)" : off;
  }
  return levelOffLists(level, vehicle);
}

}  // namespace bd
