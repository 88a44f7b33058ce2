// SPDX-License-Identifier: Apache-2.0
// The driver's state keys of the game: the level flags, level and bus, clock, health, cash, the
// bus's speed, place and input mode, the gameplay panels on screen and the advert up front.
#include "app/app.h"
#include "app/app_pause.h"

#include "level/main_script.h"
#include "platform/ads/ad_networks.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/progress.h"

namespace bd {

namespace {

using Json = Driver::Json;

// Names the panels that are on screen, in the table's order and then the `failGuid` entries.
// Without a `MainScript` the result is an empty array, not null.
Json activePanels() {
  Json out = Json::array();
  MainScript* ms = MainScript::Instance();
  if (!ms) return out;
  const UIObj& ui = ms->CanvasObj;
  // Pointers to the canvas's own references, so the table copies none of them. The name beside
  // each is the text a driver script sees; a new panel needs a row here to be reported.
  const std::pair<const char*, const Ref<SceneObject>*> panels[] = {
      {"GamePlayScreen", &ui.GamePlayScreen},
      {"PauseScreen", &ui.PauseScreen},
      {"LevelCompleteScreen", &ui.LevelCompleteScreen},
      {"AllLevelComplete", &ui.AllLevelComplete},
      {"LevelFailScreen", &ui.LevelFailScreen},
      {"RateUsScreen", &ui.RateUsScreen},
      {"WatchVideoScreen", &ui.WatchVideoScreen},
      {"ReSpawnByVideoScreen", &ui.ReSpawnByVideoScreen},
      {"HealthVideo", &ui.HealthVideo},
      {"ParkingUI", &ui.ParkingUI},
      {"StuntModeComplete", &ui.StuntModeComplete},
      {"ResumeCount", &ui.ResumeCount},
      {"DoubleReward", &ui.DoubleReward}};
  // An unset reference is skipped, and a panel that is itself switched on but sits under a hidden
  // parent does not count.
  for (const auto& [name, ref] : panels)
    if (SceneObject* o = ref->get(); o && o->activeInHierarchy()) out.push_back(name);
  // The number is the position in `failGuid`, not a count of those showing: with only the third
  // one up, the entry is "failGuid.2".
  for (std::size_t i = 0; i < ui.failGuid.size(); ++i)
    if (SceneObject* o = ui.failGuid[i].get(); o && o->activeInHierarchy()) out.push_back("failGuid." + std::to_string(i));
  return out;
}

// Any mode other than the wheel and tilt is reported as touch buttons.
Json inputMode() {
  switch (VehicleController::mobileInput()) {
    case MobileInputMode::SteeringWheel: return "steering wheel";
    case MobileInputMode::Tilt: return "tilt";
    default: return "touch buttons";
  }
}

}  // namespace

// The lambdas look up the level and the bus when a key is read, so the keys can be registered
// before any level is loaded and stay right across scene changes.
void addGameStateKeys(Driver& d) {
  // These are statics of `DataStorage`, so they can be read without a level, unlike the keys that
  // go through `MainScript`.
  d.addStateKey("flags", [] {
    return Json{{"level_complete", DataStorage::level_complete}, {"Level_Fail", DataStorage::Level_Fail},
                {"IsPause", DataStorage::IsPause},           {"InBrakezone", DataStorage::InBrakezone},
                {"AutoBraking", DataStorage::AutoBraking}};
  });
  d.addStateKey("level", [] { return DataStorage::current_level; });
  d.addStateKey("vehicle", [] { return DataStorage::current_vehicle; });
  // Gives the clock as the text on its label, not as a number of seconds.
  d.addStateKey("clock", []() -> Json {
    MainScript* ms = MainScript::Instance();
    Text* t = ms ? ms->CanvasObj.TimeText.get() : nullptr;
    return t ? Json(t->text) : Json(nullptr);
  });
  // Null means there is no level, which keeps it apart from a health of 0.
  d.addStateKey("health", []() -> Json {
    MainScript* ms = MainScript::Instance();
    return ms ? Json(ms->health) : Json(nullptr);
  });
  d.addStateKey("cash", [] { return DataStorage::Cash(); });
  d.addStateKey("speed", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? Json(vc->speed()) : Json(nullptr);
  });
  d.addStateKey("position", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? writeValue(vc->transform().position()) : Json(nullptr);
  });
  // Three outcomes: true, false, or null when there is no bus to ask.
  d.addStateKey("onGround", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? Json(vc->onGround()) : Json(nullptr);
  });
  d.addStateKey("inputMode", [] { return inputMode(); });
  d.addStateKey("panels", [] { return activePanels(); });
  d.addStateKey("advert", [] { return Json(ad_networks::showingKind()); });
  // Whether the app is paused: in the background, or behind a full-screen advert.
  d.addStateKey("paused", [] { return AppPause::get().paused(); });
}

}  // namespace bd
