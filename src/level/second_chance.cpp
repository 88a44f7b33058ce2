// SPDX-License-Identifier: Apache-2.0
// Pause and resume, and the three second chances of a running level: more time after a time-up,
// a respawn after a fall, full health when the health bar runs out.
#include "level/main_script.h"
#include "level/time_system.h"
#include "level/timerscript.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"
#include "progress/data_storage.h"
#include "track/sound_manager.h"

namespace bd {
namespace {

// Game-time delays, seconds.
constexpr float kPauseDelay = 0.2f;   // the pause button to time scale 0
constexpr float kPanelDelay = 0.1f;   // a declined offer's panel closing; the free respawn
constexpr float kSoundDelay = 1.0f;   // the engine sound following an offer
// Granted by the extra-time reward, seconds.
constexpr float kMoreTime = 120.0f;
// Used level time below which a later fall fails the level without an offer, seconds.
constexpr float kRespawnOfferAfter = 15.0f;
constexpr float kFullHealth = 100.0f;

bool levelStopped() { return DataStorage::level_complete || DataStorage::Level_Fail; }

void soundHandling(bool value) {
  if (SoundManager* sound = SoundManager::Instance()) sound->SoundHandling(value);
}

}  // namespace

// ---- pause ----------------------------------------------------------------------------------------

void MainScript::PauseButton() {
  setAdvertCountdown(false);
  TimeSystem::TimeStopResume(false);
  show(CanvasObj.GamePlayScreen, false);
  show(CanvasObj.PauseScreen, true);
  soundHandling(false);
  DataStorage::IsPause = true;
  invoke(kPauseDelay, [this] { delay(); }, "delay");
}

void MainScript::delay() { Time::setTimeScale(0.0f); }

void MainScript::ResumeButton(bool Ad) {
  show(CanvasObj.GamePlayScreen, true);
  show(CanvasObj.PauseScreen, false);
  show(CanvasObj.ResumeCount, true);
  if (Ad) ShowAd(4);
}

void MainScript::ActualResume() {
  Time::setTimeScale(1.0f);
  soundHandling(true);
  show(CanvasObj.ResumeCount, false);
  TimeSystem::TimeStopResume(true);
  setAdvertCountdown(true);
  DataStorage::IsPause = false;
}

// ---- time-up ----------------------------------------------------------------------------------------

void MainScript::TimeRewardedPanel() {
  if (levelStopped()) return;
  show(CanvasObj.GamePlayScreen, false);
  show(CanvasObj.WatchVideoScreen, true);
  TimeSystem::TimeStopResume(false);
  waitForSound(false, kSoundDelay);
  DataStorage::Level_Fail = true;
  freezeVehicle();
}

void MainScript::GetMoreTime() {
  TimeSystem::SetTime(kMoreTime);
  show(CanvasObj.GamePlayScreen, true);
  show(CanvasObj.WatchVideoScreen, false);
  waitForSound(true, kSoundDelay);
  DataStorage::Level_Fail = false;
  thirdPersonCamera();
  releaseVehicle();
}

void MainScript::WatchVideoClose() {
  OnLevelFail("Time Up", 0.0f);
  WaitAndActive(kPanelDelay, CanvasObj.WatchVideoScreen, false);
}

// ---- fall -------------------------------------------------------------------------------------------

void MainScript::ReSpawnByVideo() {
  if (levelStopped()) return;
  DataStorage::Level_Fail = true;
  log::info("reSpawnCount: " + std::to_string(reSpawnCount));
  if (reSpawnCount == 0) {
    // The first fall of a level is respawned at once, with no offer.
    invoke(kPanelDelay, [this] { ReSpawnAfterVideo(); }, "ReSpawnAfterVideo");
    return;
  }
  if (TimeSystem::timeConsumed() < kRespawnOfferAfter) {
    RespawnWatchVideoClose();
    return;
  }
  show(CanvasObj.GamePlayScreen, false);
  show(CanvasObj.ReSpawnByVideoScreen, true);
  freezeVehicle();
  TimeSystem::TimeStopResume(false);
  waitForSound(false, kSoundDelay);
}

void MainScript::ReSpawnAfterVideo() {
  TimeSystem::TimeStopResume(true);
  show(CanvasObj.GamePlayScreen, true);
  show(CanvasObj.ReSpawnByVideoScreen, false);
  waitForSound(true, kSoundDelay);
  if (Transform* point = PreviousCheckPoint.get())
    if (SceneObject* bus = Player.get()) {
      // The checkpoint's pitch and yaw, no roll: a checkpoint tilted sideways respawns the bus level.
      const Vec3 e = point->eulerAngles();
      const Vec3 p = point->position();
      const Quat r = quatFromEuler(Vec3(e.x, e.y, 0.0f));
      bus->transform().setPositionAndRotation(p, r);
      if (VehicleController* v = vehicle())
        if (Rigidbody* rb = v->rigidbody()) rb->setPose(p, r);
    }
  releaseVehicle();
  if (VehicleController* v = vehicle())
    if (Rigidbody* rb = v->rigidbody()) {
      rb->setVelocity(Vec3(0));
      rb->setAngularVelocity(Vec3(0));
    }
  DataStorage::Level_Fail = false;
  thirdPersonCamera();
  reSpawnCount += 1;
}

void MainScript::RespawnWatchVideoClose() {
  OnLevelFail("On Fall", 0.0f);
  WaitAndActive(kPanelDelay, CanvasObj.ReSpawnByVideoScreen, false);
  log::info("ButtonPressed");
}

// ---- health -----------------------------------------------------------------------------------------

void MainScript::LoseHealth(float points) {
  health -= points;  // not clamped: the bar shows empty below 0
  if (Image* bar = CanvasObj.HealthBar.get()) bar->setFillAmount(health / 100.0f);
  if (health <= 0.0f) ReHealthByVideo();
}

void MainScript::ReHealthByVideo() {
  if (levelStopped()) return;
  show(CanvasObj.GamePlayScreen, false);
  show(CanvasObj.HealthVideo, true);
  DataStorage::Level_Fail = true;
  freezeVehicle();
  TimeSystem::TimeStopResume(false);
  waitForSound(false, kSoundDelay);
}

void MainScript::ReHealthAfterVideo() {
  TimeSystem::TimeStopResume(true);
  show(CanvasObj.GamePlayScreen, true);
  show(CanvasObj.HealthVideo, false);
  waitForSound(true, kSoundDelay);
  health = kFullHealth;
  if (Image* bar = CanvasObj.HealthBar.get()) bar->setFillAmount(1.0f);
  releaseVehicle();
  DataStorage::Level_Fail = false;
  thirdPersonCamera();
}

void MainScript::ReHealthWatchVideoClose() {
  OnLevelFail("Low Health", 0.0f);
  WaitAndActive(kPanelDelay, CanvasObj.HealthVideo, false);
}

}  // namespace bd
