// SPDX-License-Identifier: Apache-2.0
#include "level/main_script.h"

#include "ads/ad_placeholders.h"
#include "ads/ad_plugin.h"
#include "ads/interstitial_rule.h"
#include "ads/plugins_initialization.h"
#include "level/scene_calls.h"
#include "level/time_system.h"
#include "level/timerscript.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/device.h"
#include "platform/physics/components/physics_components.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"
#include "remote/xpromotion.h"
#include "track/sound_manager.h"

#include <algorithm>

namespace bd {
namespace {

// Difficulty reductions of the simple mode, seconds.
constexpr int kNormalReduction = 60;
constexpr int kHardReduction = 90;
// View distances, metres: environments 0 and 1, environment 2, and a device with little memory.
constexpr float kViewNear = 2000.0f;
constexpr float kViewFar = 30000.0f;
constexpr float kViewLowMemory = 300.0f;
// Devices with this much memory or less (MB) get the short view distance.
constexpr int kLowMemoryMB = 2024;

// Bounds-checked lookup that gives null for an index outside the list as well as for an empty
// reference, so callers need only one null test. With three entries, 2 is the last index that can
// find something, while -1 and 3 give null.
template <class T>
T* at(const std::vector<Ref<T>>& list, int index) {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get() : nullptr;
}

}  // namespace

MainScript* MainScript::Instance() {
  return instance.registeredOrFound(true);
}

const LevelData* MainScript::currentLevel() const {
  const int i = DataStorage::current_level;
  return i >= 0 && i < static_cast<int>(GameThings.size()) ? &GameThings[static_cast<std::size_t>(i)] : nullptr;
}

VehicleController* MainScript::vehicle() const {
  SceneObject* bus = Player.get();
  return bus ? bus->getBehaviour<VehicleController>() : nullptr;
}

// The camera on the Mcamera object wins. The engine's main camera is the fallback when that object
// is unset or carries no camera, and the result may still be null.
bd::Camera* MainScript::mainCamera() const {
  if (SceneObject* cam = Mcamera.get())
    if (auto* c = cam->getBehaviour<bd::Camera>()) return c;
  return bd::Camera::main();
}

void MainScript::show(const Ref<SceneObject>& o, bool visible) {
  if (SceneObject* obj = o.get()) obj->setActive(visible);
}

void MainScript::freezeVehicle() {
  if (VehicleController* v = vehicle())
    if (Rigidbody* rb = v->rigidbody()) {
      rb->setKinematic(true);
      rb->setVelocity(Vec3(0));
    }
}

void MainScript::releaseVehicle() {
  if (VehicleController* v = vehicle())
    if (Rigidbody* rb = v->rigidbody()) rb->setKinematic(false);
}

void MainScript::thirdPersonCamera() {
  if (VehicleCamera* cam = VehicleCamera::find()) cam->ThirdPerson();
}

// Does nothing until the ad plugins are initialized, so the navigation buttons can call it at any
// time.
void MainScript::hideBannerIfReady() {
  if (!PluginsInitialization::isPluginInitialized) return;
  if (AdPlugin* ads = AdPlugin::Instance()) ads->HideBanner();
}

void MainScript::stopAdvertCountdown() { setAdvertCountdown(false); }

// ---- creation and set-up ------------------------------------------------------------------------

void MainScript::onCreate() {
  // Registered first, so that Instance() already finds this controller while the rest of creation
  // runs.
  instance = this;
  health = 100.0f;
  VehicleController::setMobileInputSetting(true);
  const int chosen = DataStorage::current_vehicle;
  Player = at(AllPlayers, chosen);
  if (!Player) log::warn("MainScript: no vehicle " + std::to_string(chosen) + " in AllPlayers");
  // Exactly one bus stays active when the chosen number is in the list. A number outside it, such
  // as -1, matches no index, so every bus is switched off and Player stays null, which is why
  // later code tests the bus before using it.
  for (std::size_t i = 0; i < AllPlayers.size(); ++i)
    if (SceneObject* bus = AllPlayers[i].get()) bus->setActive(static_cast<int>(i) == chosen);
  // The controller's camera follows whichever bus was chosen.
  if (VehicleCamera* cam = Camera.get())
    if (SceneObject* bus = Player.get()) cam->target = &bus->transform();
}

void MainScript::onFirstActive() {
  XPromotion* promo = XPromotion::instance.registeredOrFound(true);
  if (promo) promo->CallRoutine();
  // The scale is put back to 1 before the level is set up, so a scale left over from a pause
  // cannot carry into this level.
  Time::setTimeScale(1.0f);
  SetupGame();
  for (AdPluginIconAd* icon : findObjectsOfType<AdPluginIconAd>())
    if (icon->object().activeInHierarchy()) icon->Disable();
}

// Environments 0, 2 and 3 put cubemap 0, 1 or 2 into the shared sky material, whereas environment
// 1 replaces the scene's sky material itself. Any other value leaves the sky as it is, and a
// cubemap missing from the list is passed on as null.
void MainScript::setSky(int env) {
  auto cube = [this](std::size_t i) { return i < cubemaps.size() ? cubemaps[i] : nullptr; };
  switch (env) {
    case 0:
      if (skyBox_material) skyBox_material->setTexture("_Tex", cube(0));
      break;
    case 1:
      if (SkyBox.size() > 1 && SkyBox[1]) RenderSettings::skybox() = SkyBox[1];
      break;
    case 2:
      if (skyBox_material) skyBox_material->setTexture("_Tex", cube(1));
      break;
    case 3:
      if (skyBox_material) skyBox_material->setTexture("_Tex", cube(2));
      break;
    default:
      break;
  }
}

void MainScript::SetupGame() {
  const int level = DataStorage::current_level;
  const int env = DataStorage::Current_Env();
  const LevelData* L = currentLevel();

  // The reset has to come before the SetTime calls below, or it could undo the limit they give.
  TimeSystem::Reset();
  log::info("Level: " + std::to_string(level));

  if (L) {
    SettingsStore& prefs = SettingsStore::instance();
    const std::string simple = prefs.getString("SimpleMode");
    if (simple == "true") {
      if (!prefs.hasKey("CurrentDifficulty")) {
        TimeSystem::SetTime(static_cast<float>(L->Time));
      } else {
        const std::string difficulty = prefs.getString("CurrentDifficulty");
        // For a level of 300 seconds, Easy keeps 300, Normal gives 300 - 60 = 240 and Hard gives
        // 300 - 90 = 210. Any other text makes no SetTime call.
        if (difficulty == "Easy") TimeSystem::SetTime(static_cast<float>(L->Time));
        else if (difficulty == "Normal") TimeSystem::SetTime(static_cast<float>(L->Time - kNormalReduction));
        else if (difficulty == "Hard") TimeSystem::SetTime(static_cast<float>(L->Time - kHardReduction));
      }
    } else if (simple == "false") {
      TimeSystem::SetTime(static_cast<float>(L->Time));
    }
  } else {
    log::warn("MainScript: no level " + std::to_string(level) + " in GameThings");
  }
  // StartGame makes the matching call with true once play begins.
  TimeSystem::TimeStopResume(false);

  // Applies the stored input choice to the new scene's buttons; CarControl then stores the same
  // value again.
  CarControl(DataStorage::DrivingSelection());

  if (L)
    if (Transform* start = L->StartingPosition.get()) {
      if (SceneObject* bus = Player.get()) {
        const Vec3 p = start->position();
        const Quat r = start->rotation();
        // The pose goes to the transform and to the physics body as well, so that the two agree
        // and the body is not left at the bus's old place.
        bus->transform().setPositionAndRotation(p, r);
        if (VehicleController* v = vehicle())
          if (Rigidbody* rb = v->rigidbody()) rb->setPose(p, r);
      }
    }
  // The start serves as the first respawn point until a track object calls SetRespawnPoint.
  PreviousCheckPoint = L ? L->StartingPosition : Ref<Transform>();

  show(CanvasObj.ParkingUI, false);
  show(CanvasObj.GamePlayScreen, false);
  show(CanvasObj.ResumeCount, false);

  health = 100.0f;
  reSpawnCount = 0;
  IsJumping = false;

  // The engine stays off through the set-up; StartGame switches it on.
  if (VehicleController* v = vehicle()) v->setEngine(false);

  show(Environment, level < kFirstSimpleLevel);

  setSky(env);

  bd::Camera* cam = mainCamera();
  // This must follow setSky, because levels below kFirstSimpleLevel use cubemap 1 whatever the
  // environment. In environment 0, for example, setSky puts in cubemap 0 and this line replaces
  // it.
  if (level < kFirstSimpleLevel) {
    if (skyBox_material) skyBox_material->setTexture("_Tex", cubemaps.size() > 1 ? cubemaps[1] : nullptr);
  } else {
    if (L) callRegisteredOp(L->Obj.get(), "LevelProperties", "SetUpEnv", {Json(env)});
    // Environments other than 0, 1 and 2 keep the view distance the camera already has.
    if (cam && (env == 0 || env == 1)) cam->farClipPlane = kViewNear;
    else if (cam && env == 2) cam->farClipPlane = kViewFar;
  }

  if (SoundManager* sound = SoundManager::Instance()) {
    sound->MusicHandling(true);
    sound->SoundHandling(true);
  }

  for (std::size_t i = 0; i < GameThings.size(); ++i) {
    const bool current = static_cast<int>(i) == level;
    show(GameThings[i].Obj, current);
    // Comes after the distances chosen above so that it overrides them: in environment 2, a device
    // reporting 2024 MB ends up with 300 metres instead of 30000.
    if (current && Device::systemMemoryMB() <= kLowMemoryMB && cam) cam->farClipPlane = kViewLowMemory;
  }

  DataStorage::ResetAll();
}

// Values 0 to 2 select an input mode and its button. With 1, button 1 is locked while buttons 0
// and 2 can be pressed; a button missing from the list is skipped.
void MainScript::CarControl(int value) {
  if (value >= 0 && value <= 2) {
    VehicleController::setMobileInput(static_cast<MobileInputMode>(value));
    // The button of the active input is the one that cannot be pressed.
    for (int i = 0; i < 3; ++i)
      if (Button* b = at(CanvasObj.VehicleInput, i)) b->interactable = (i != value);
  }
  DataStorage::DrivingSelection(value);
}

// Second half of the start, to be called after SetupGame: it undoes what the set-up held back,
// namely the clock, the driving screen and the engine.
void MainScript::StartGame() {
  setAdvertCountdown(true);
  TimeSystem::TimeStopResume(true);
  show(CanvasObj.GamePlayScreen, true);
  if (VehicleController* v = vehicle()) v->setEngine(true);
}

// ---- every frame --------------------------------------------------------------------------------

void MainScript::onFrame() {
  TimeSystem::UpdateTime();

  // Only the sky of environment 1 turns, by one unit per second. Real time is used, so it goes on
  // turning while the time scale is 0.
  if (DataStorage::Current_Env() == 1)
    if (const auto& sky = RenderSettings::skybox())
      sky->setFloat("_Rotation", static_cast<float>(Time::realtimeSinceStartup()));

  // The overlay follows the driving screen, whoever shows or hides that. The comparison limits
  // setActive to the frames in which the state changes.
  if (SceneObject* overlay = CanvasObj.canvas2.get()) {
    SceneObject* screen = CanvasObj.GamePlayScreen.get();
    const bool driving = screen && screen->activeInHierarchy();
    if (overlay->activeSelf() != driving) overlay->setActive(driving);
  }

  if (StairsFisinishCamera)
    if (SceneObject* cam = Mcamera.get())
      if (Transform* goal = CampPos.get()) {
        // Each frame covers the fraction dt of the gap that is left, so the glide slows as it
        // nears the goal: with dt 0.02 and 10 metres to go, it moves 0.2 metres. The clamp keeps a
        // frame longer than a second from overshooting.
        const float dt = Time::deltaTime();
        Transform& tr = cam->transform();
        const Vec3 p = glm::mix(tr.position(), goal->position(), std::clamp(dt, 0.0f, 1.0f));
        const Quat r = glm::slerp(tr.rotation(), goal->rotation(), std::clamp(dt, 0.0f, 1.0f));
        tr.setPositionAndRotation(p, r);
      }
}

void MainScript::onDestroy() {
  instance.release(*this);
}

// ---- jumps, adverts and navigation ----------------------------------------------------------------

void MainScript::JumpAction(bool Action) {
  IsJumping = Action;
  VehicleCamera* cam = VehicleCamera::find();
  if (Action) {
    if (cam) cam->FixedCamera();
    return;
  }
  // A landing after the level is complete still clears IsJumping but leaves the camera alone, so
  // the finish view is not replaced by the third-person one.
  if (DataStorage::level_complete) return;
  if (cam) cam->ThirdPerson();
}

void MainScript::ShowAd(int index) { interstitial_rule::request(index, true); }

void MainScript::NextLevelButton() {
  Time::setTimeScale(1.0f);
  hideBannerIfReady();
  stopAdvertCountdown();
  // The finished level is read before the index moves on, since it decides the next scene. After
  // level 6, current_level becomes 7 and EnvSelection loads; after level 7, Selection loads.
  const int level = DataStorage::current_level;
  const char* next = (level == 6 || level == 9) ? "EnvSelection" : "Selection";
  DataStorage::current_level = level + 1;
  SceneManager::get().loadScene(next);
}

// Reloading the scene brings a new controller, whose SetupGame restores health, the respawn count
// and the clock. The time scale is reset first because the button may be pressed while the game is
// paused.
void MainScript::RestartButton(bool Ad) {
  Time::setTimeScale(1.0f);
  hideBannerIfReady();
  if (Ad) ShowAd(3);
  SceneManager::get().loadScene("GamePlay");
}

void MainScript::HomeButton(bool Ad) {
  stopAdvertCountdown();
  Time::setTimeScale(1.0f);
  hideBannerIfReady();
  if (Ad) ShowAd(3);
  SceneManager::get().loadScene("MainMenu");
}

void MainScript::ModeSelection() {
  Time::setTimeScale(1.0f);
  SceneManager::get().loadScene("ModeSelection");
}

void MainScript::MoreAppsButton() {
  if (AdPlugin* ads = AdPlugin::Instance()) Device::openLink(ads->moreAppsURL);
}

void MainScript::ControlPanel(bool action) { show(CanvasObj.GamePlayScreen, action); }

// ---- delayed routines ---------------------------------------------------------------------------

Routine MainScript::waitAndActiveRoutine(float sec, Ref<SceneObject> obj, bool action) {
  // The arguments are held by value because the routine outlives the call that started it. The
  // object is looked up only after the wait, and nothing happens if it is null by then.
  co_await waitSeconds(sec);
  if (SceneObject* o = obj.get()) o->setActive(action);
}

void MainScript::WaitAndActive(float sec, Ref<SceneObject> obj, bool action) {
  startRoutine(waitAndActiveRoutine(sec, std::move(obj), action));
}

Routine MainScript::stairsFinishRoutine() {
  // The following camera is switched off before the glide flag is set; otherwise both would move
  // the camera in the same frames.
  if (VehicleCamera* cam = Camera.get()) cam->setEnabled(false);
  StairsFisinishCamera = true;
  co_await waitSeconds(2.0f);
  if (!OC.empty()) OC.run();
}

void MainScript::stairsFinish() { startRoutine(stairsFinishRoutine()); }

// Call this before stairsFinish: onFrame reads CampPos on every frame of the glide and does not
// move the camera without it, while OC is read when the two seconds are over.
void MainScript::SetFinishView(const ActionList& onComplete, const Ref<Transform>& cameraGoal) {
  OC = onComplete;
  CampPos = cameraGoal;
}

Routine MainScript::waitForSoundRoutine(bool value, float t) {
  co_await waitSeconds(t);
  // The sound manager is fetched after the wait, so the one present at that moment is used.
  if (SoundManager* sound = SoundManager::Instance()) sound->SoundHandling(value);
}

void MainScript::waitForSound(bool value, float t) { startRoutine(waitForSoundRoutine(value, t)); }

}  // namespace bd
