#pragma once
// SPDX-License-Identifier: Apache-2.0
// MainScript: the controller of the gameplay scene. It activates the chosen bus, sets the chosen
// level up, starts it, advances the clock and the screen every frame, ends the level by completion
// or failure, pays the reward, offers the second chances and leads on to the next scene. The
// clock and the screens reach it through MainScript::Instance(); track objects reach it through
// the narrow LevelControl interface it implements.
#include "level/level_data.h"
#include "platform/core/instance_ref.h"
#include "platform/core/layer_mask.h"
#include "platform/render/model/render_model.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/level_control.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

class MainScript : public Behaviour, public LevelControl {
 public:
  // ---- scene data ----
  UIObj CanvasObj;
  std::vector<LevelData> GameThings;       // the 15 levels, by level index
  std::vector<Ref<SceneObject>> AllPlayers;  // the buses, by vehicle number 0..8
  Ref<SceneObject> Player;                 // the bus in use, set at creation
  Ref<VehicleCamera> Camera;               // follows the bus; disabled at the stairs finish
  Ref<SceneObject> Environment;            // scenery of the stairs-mode levels only
  Ref<SceneObject> Mcamera;                // the main camera object
  LayerMask GroundCheckMask;               // layers the bus's downward ground ray tests
  Ref<Transform> PreviousCheckPoint;       // the respawn point
  bool IsJumping = false;
  Vec3 RayHitPoint{0, 0, 0};               // the bus's last position over a layer-12 surface
  float health = 100.0f;                   // 100 is full; damage may take it below 0
  std::vector<std::shared_ptr<Material>> SkyBox;  // element 1 is the sky of environment 1
  std::shared_ptr<Material> skyBox_material;      // its "_Tex" cubemap is swapped per environment
  std::vector<std::shared_ptr<Cubemap>> cubemaps;
  ActionList OC;                           // run 2 s after the stairs finish begins
  Ref<Transform> CampPos;                  // the camera's target of the stairs-finish glide

  // The registered controller, or the one found in the loaded scenes (then registered). May be null.
  static MainScript* Instance();

  // ---- level play ----
  void SetupGame();
  void StartGame();
  void CarControl(int value);
  void JumpAction(bool Action) override;
  void OnLevelComplete(float t) override;
  void OnLevelFail(std::string reason, float t);
  void levelCompleteScreen(float t);
  void AddReward();
  void DoubleReward();
  void ShowAd(int index);
  void NextLevelButton();
  void RestartButton(bool Ad);
  void HomeButton(bool Ad);
  void ModeSelection();
  void MoreAppsButton();
  void RateUsButton();
  void RateUsClose();
  void ControlPanel(bool action);
  // Delayed routines: after `sec` seconds of game time show or hide `obj`; the stairs-finish glide.
  void WaitAndActive(float sec, Ref<SceneObject> obj, bool action);
  void stairsFinish() override;

  // ---- pause, resume and second chances ----
  void PauseButton();
  void delay();
  void ResumeButton(bool Ad);
  void ActualResume();
  void TimeRewardedPanel();
  void GetMoreTime();
  void WatchVideoClose();
  void ReSpawnByVideo() override;
  void ReSpawnAfterVideo();
  void RespawnWatchVideoClose();
  void ReHealthByVideo();
  void ReHealthAfterVideo();
  void ReHealthWatchVideoClose();
  // After t seconds of game time, the engine sound goes to the stored volume (true) or to 0.
  void waitForSound(bool value, float t);

  // ---- what the track asks of the level (LevelControl) ----
  SceneObject* playerBus() const override { return Player.get(); }
  void SetRespawnPoint(Transform& point) override { PreviousCheckPoint = &point; }
  Vec3 lastGroundPoint() const override { return RayHitPoint; }
  void LoseHealth(float points) override;
  bool isJumping() const override { return IsJumping; }
  SceneObject* parkingPanel() const override { return CanvasObj.ParkingUI.get(); }
  void SetFinishView(const ActionList& onComplete, const Ref<Transform>& cameraGoal) override;

  int respawnsUsed() const { return reSpawnCount; }
  bool stairsFinishGliding() const { return StairsFisinishCamera; }

  void onCreate() override;
  void onFirstActive() override;
  void onFrame() override;
  void onDestroy() override;
  static void describe(TypeBuilder<MainScript>& t);

 private:
  static inline InstanceRef<MainScript> instance;
  int reSpawnCount = 0;               // respawns used in this level
  bool StairsFisinishCamera = false;  // the stairs-finish glide is running

  // The level being played, or null when current_level is outside the list.
  const LevelData* currentLevel() const;
  VehicleController* vehicle() const;
  bd::Camera* mainCamera() const;
  void show(const Ref<SceneObject>& o, bool visible);
  void freezeVehicle();
  void releaseVehicle();
  void thirdPersonCamera();
  void hideBannerIfReady();
  void stopAdvertCountdown();
  void setSky(int env);
  Routine waitAndActiveRoutine(float sec, Ref<SceneObject> obj, bool action);
  Routine waitForSoundRoutine(bool value, float t);
  Routine stairsFinishRoutine();
};

}  // namespace bd
