// SPDX-License-Identifier: Apache-2.0
// The registered names, fields and operations of level play.
#include "level/environment_look.h"
#include "level/level_properties.h"
#include "level/level.h"

#include "platform/services/services.h"

namespace bd {

// Ties the text names of level play to its C++ types, fields and methods. The describe methods
// list what can be reached by name on the two records and the controller, and registerLevelTypes
// adds the types to the shared registry, along with the service, environment and camera types. It
// also gives LevelControl the way to find the controller. The text names are separate from the C++
// names: renaming a member leaves its text as it was, and data that uses the name depends on that
// text.
void LevelData::describe(TypeBuilder<LevelData>& t) {
  t.field("Time", &LevelData::Time)
      .field("StartingPosition", &LevelData::StartingPosition)
      .field("RewardCash", &LevelData::RewardCash)
      .field("Obj", &LevelData::Obj);
}

// A member added to the struct is not reachable by name until it has a line here. The order of
// these lines does not set the order inside the lists: failGuid and VehicleInput are indexed by
// position, so their entries must keep the meaning given in the struct.
void UIObj::describe(TypeBuilder<UIObj>& t) {
  t.field("GamePlayScreen", &UIObj::GamePlayScreen)
      .field("PauseScreen", &UIObj::PauseScreen)
      .field("LevelCompleteScreen", &UIObj::LevelCompleteScreen)
      .field("AllLevelComplete", &UIObj::AllLevelComplete)
      .field("LevelFailScreen", &UIObj::LevelFailScreen)
      .field("RateUsScreen", &UIObj::RateUsScreen)
      .field("WatchVideoScreen", &UIObj::WatchVideoScreen)
      .field("ReSpawnByVideoScreen", &UIObj::ReSpawnByVideoScreen)
      .field("HealthVideo", &UIObj::HealthVideo)
      .field("ParkingUI", &UIObj::ParkingUI)
      .field("canvas2", &UIObj::canvas2)
      .field("StuntModeComplete", &UIObj::StuntModeComplete)
      .field("ResumeCount", &UIObj::ResumeCount)
      .field("failGuid", &UIObj::failGuid)
      .field("HealthBar", &UIObj::HealthBar)
      .field("SpeedBar", &UIObj::SpeedBar)
      .field("TimeText", &UIObj::TimeText)
      .field("LCTimeText", &UIObj::LCTimeText)
      .field("CashText", &UIObj::CashText)
      .field("TotalCash", &UIObj::TotalCash)
      .field("DoubleReward", &UIObj::DoubleReward)
      .field("VehicleInput", &UIObj::VehicleInput);
}

// Fields come first, then the operations. Each operation is given as a plain member pointer, so
// adding an overload to one of these methods makes its line ambiguous until a cast picks the
// version that is meant.
void MainScript::describe(TypeBuilder<MainScript>& t) {
  // The instance is static and has no member pointer, so the reference itself is handed over.
  t.staticField("instance", instance.asRef())
      .field("CanvasObj", &MainScript::CanvasObj)
      .field("GameThings", &MainScript::GameThings)
      .field("AllPlayers", &MainScript::AllPlayers)
      .field("Player", &MainScript::Player)
      .field("Camera", &MainScript::Camera)
      .field("Environment", &MainScript::Environment)
      .field("Mcamera", &MainScript::Mcamera)
      .field("GroundCheckMask", &MainScript::GroundCheckMask)
      .field("PreviousCheckPoint", &MainScript::PreviousCheckPoint)
      .field("IsJumping", &MainScript::IsJumping)
      .field("RayHitPoint", &MainScript::RayHitPoint)
      .field("health", &MainScript::health)
      .field("SkyBox", &MainScript::SkyBox)
      .field("skyBox_material", &MainScript::skyBox_material)
      .field("cubemaps", &MainScript::cubemaps)
      .field("reSpawnCount", &MainScript::reSpawnCount)
      .field("StairsFisinishCamera", &MainScript::StairsFisinishCamera)
      .field("OC", &MainScript::OC)
      .field("CampPos", &MainScript::CampPos)
      // Level play (Parts of the controller in the order a level runs).
      .op("SetupGame", &MainScript::SetupGame)
      .op("StartGame", &MainScript::StartGame)
      .op("CarControl", &MainScript::CarControl)
      .op("JumpAction", &MainScript::JumpAction)
      .op("OnLevelComplete", &MainScript::OnLevelComplete)
      .op("OnLevelFail", &MainScript::OnLevelFail)
      .op("levelCompleteScreen", &MainScript::levelCompleteScreen)
      .op("AddReward", &MainScript::AddReward)
      .op("DoubleReward", &MainScript::DoubleReward)
      .op("ShowAd", &MainScript::ShowAd)
      .op("NextLevelButton", &MainScript::NextLevelButton)
      .op("RestartButton", &MainScript::RestartButton)
      .op("HomeButton", &MainScript::HomeButton)
      .op("ModeSelection", &MainScript::ModeSelection)
      .op("MoreAppsButton", &MainScript::MoreAppsButton)
      .op("RateUsButton", &MainScript::RateUsButton)
      .op("RateUsClose", &MainScript::RateUsClose)
      .op("ControlPanel", &MainScript::ControlPanel)
      .op("WaitAndActive", &MainScript::WaitAndActive)
      .op("stairsFinish", &MainScript::stairsFinish)
      // Pause, resume and second chances.
      .op("PauseButton", &MainScript::PauseButton)
      .op("delay", &MainScript::delay)
      .op("ResumeButton", &MainScript::ResumeButton)
      .op("ActualResume", &MainScript::ActualResume)
      .op("TimeRewardedPanel", &MainScript::TimeRewardedPanel)
      .op("GetMoreTime", &MainScript::GetMoreTime)
      .op("WatchVideoClose", &MainScript::WatchVideoClose)
      .op("ReSpawnByVideo", &MainScript::ReSpawnByVideo)
      .op("ReSpawnAfterVideo", &MainScript::ReSpawnAfterVideo)
      .op("RespawnWatchVideoClose", &MainScript::RespawnWatchVideoClose)
      .op("ReHealthByVideo", &MainScript::ReHealthByVideo)
      .op("ReHealthAfterVideo", &MainScript::ReHealthAfterVideo)
      .op("ReHealthWatchVideoClose", &MainScript::ReHealthWatchVideoClose)
      .op("waitForSound", &MainScript::waitForSound);
}

// Adds the types and then sets the locator. The locator captures nothing and asks MainScript for
// its instance on each call instead of keeping a pointer, so it follows the controller when a new
// gameplay scene brings another one.
void registerLevelTypes() {
  // The gameplay scene carries the platform's review prompt: its type comes with level play.
  registerServiceTypes();
  Registry& r = Registry::get();
  // LevelData and UIObj are the records MainScript holds in GameThings and CanvasObj, so both are
  // added before it. A new record belongs above the type that holds it.
  r.add<LevelData>("LevelData");
  r.add<UIObj>("UIObj");
  r.add<TimeSystem>("TimeSystem");
  r.add<MainScript>("MainScript");
  // The text repeats the class's own lower-case spelling, as it does for totalCash below; a name
  // in a different case would be a different text.
  r.add<timerscript>("timerscript");
  r.add<ShowTime>("ShowTime");
  r.add<ResumeTime>("ResumeTime");
  r.add<CashIncrement>("CashIncrement");
  r.add<totalCash>("totalCash");
  r.add<CurrentLevel>("CurrentLevel");
  r.add<LevelCompleteUI>("LevelCompleteUI");
  r.add<RateUsControl>("RateUsControl");
  r.add<ShowActions>("ShowActions");
  r.add<LevelProperties>("LevelProperties");
  // The environment and camera types are registered by functions of their own, so a new type of
  // either kind does not need a line in this list.
  registerEnvironmentTypes();
  registerCameraTypes();
  // Track objects find the controller through the interface they know.
  LevelControl::setLocator([]() -> LevelControl* { return MainScript::Instance(); });
}

}  // namespace bd
