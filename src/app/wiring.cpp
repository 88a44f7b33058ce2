// The only place that knows both the platform and the game: registration of every type, the
// build list, the vehicle controller's link to the game's values, and the driver's game commands.
#include "app/app.h"

#include "ads/ads.h"
#include "level/level.h"
#include "level/level_entry.h"
#include "level/main_script.h"
#include "menus/menus.h"
#include "platform/audio/model/audio_model.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/input/game/game_input.h"
#include "platform/input/input_state.h"
#include "platform/path/follower/parabolic_path_follower.h"
#include "platform/physics/components/physics_components.h"
#include "platform/ads/ad_network_settings.h"
#include "platform/ads/ad_networks.h"
#include "platform/ads/app_open_network.h"
#include "platform/services/services.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/progress.h"
#include "remote/remote.h"
#include "track/sound_manager.h"
#include "track/track.h"
#include "platform/store/settings_store.h"

#include <iostream>

namespace bd {

namespace {
// Clip lengths in seconds of the synthesised sounds the scenes may name.
float clipLength(const std::string& name);
}  // namespace

// The flag is set before the calls, so a second call, or one made during registration, returns at
// once and repeats nothing.
void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  registerRenderModel();
  registerUiModel();
  registerAudioModel(clipLength);
  registerPhysicsComponents();
  registerVehicleComponents();
  registerPathFollower();
  registerAutopilot();
  registerGameInputTypes();
  registerServiceTypes();
  registerAdNetworks();
  registerProgressTypes();
  registerAdTypes();
  registerRemoteTypes();
  registerLevelTypes();
  registerTrackTypes();
  registerMenuTypes();
}

// Gives each scene its fixed index and name. A menu scene whose file is missing stays in the list
// with an empty path, so the other indices do not shift; the gameplay scene's path goes in without
// that check.
void setBuildList(const std::filesystem::path& assets) {
  const auto scene = [&](const char* file) { return assets / "scenes" / file; };
  auto file = [&](const char* f) {
    std::error_code ec;
    return std::filesystem::exists(scene(f), ec) ? scene(f) : std::filesystem::path();
  };
  SceneManager::get().setBuildList({
      {0, "Startup", file("startup.json")},
      {1, "MainMenu", file("main_menu.json")},
      {2, "ModeSelection", file("mode_selection.json")},
      {3, "LevelSelection", file("level_selection.json")},
      {4, "Selection", file("selection.json")},
      {5, "EnvSelection", file("env_selection.json")},
      {6, "Loading", file("loading.json")},
      {7, "GamePlay", scene("gameplay/gameplay.json")},
  });
}

// Fills in the callbacks through which the vehicle and path code reach the game's values. Those
// that need MainScript look it up when they run, not here, because there may be none at that
// moment; they then give a fallback answer or do nothing. Call this once: a second call would
// merely overwrite the links, but it would add the pause hook again and notify twice.
void linkPlatformToGame() {
  VehicleGameLink& link = VehicleGameLink::get();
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
  // Only an upgrade status of exactly 1 gives the 10 extra; any other value gives 0.
  link.barBonus = [](int vehicle) { return DataStorage::UpgradeStatus(vehicle) == 1 ? 10 : 0; };  // the garage's upgrade

  // Effects that a key clears away (Z, X, C) read the keyboard through the game's input facade.
  TrackKeys::get().keyDown = [](Key k) { return Input::getKeyDown(k); };

  // Going to the background and back reaches the app-open advert network as well as behaviours.
  Runtime::get().appPauseHooks.push_back([](bool paused) { AppStateNotifier::notify(!paused); });

  PathGameLink& path = PathGameLink::get();
  path.holdStill = [] { return DataStorage::Level_Fail; };
  path.flightEnded = [] {
    if (MainScript* ms = MainScript::Instance()) ms->JumpAction(false);
  };
}

void startLevel(int level, int vehicle) { playLevelDirectly(level, vehicle); }

namespace {

// Defines the function declared near the top: both unnamed namespaces are the same one, so
// registerAllTypes can pass it on before this point. Names must match exactly: "engine" gives 2
// seconds, while an unlisted name such as "horn" gives -1, which no real clip length can be.
float clipLength(const std::string& name) {
  // The audio library synthesises these; the lengths are those of its clips.
  static const std::map<std::string, float> lengths = {
      {"music_menu", 16.0f}, {"music_drive", 16.0f}, {"music_complete", 6.0f}, {"music_fail", 5.0f},
      {"click", 0.08f},      {"engine", 2.0f},       {"crash", 1.2f},          {"checkpoint", 0.6f}};
  auto it = lengths.find(name);
  return it == lengths.end() ? -1.0f : it->second;
}

// Finds the bus in three steps, each of which may come up empty: no MainScript, no Player object,
// or no controller on it. Callers must test for null, as the commands and state keys below do.
VehicleController* playerVehicle() {
  MainScript* ms = MainScript::Instance();
  SceneObject* bus = ms ? ms->Player.get() : nullptr;
  return bus ? bus->getBehaviour<VehicleController>() : nullptr;
}

// Lists the panels that are switched on together with all their parents: activeInHierarchy is
// false for an active panel under a hidden parent. Without a MainScript the list is empty rather
// than null.
Driver::Json activePanels() {
  Driver::Json out = Driver::Json::array();
  MainScript* ms = MainScript::Instance();
  if (!ms) return out;
  const UIObj& ui = ms->CanvasObj;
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
  for (const auto& [name, ref] : panels)
    if (SceneObject* o = ref->get(); o && o->activeInHierarchy()) out.push_back(name);
  // These entries are told apart by index alone, so the third one, when active, is listed as
  // "failGuid.2".
  for (std::size_t i = 0; i < ui.failGuid.size(); ++i)
    if (SceneObject* o = ui.failGuid[i].get(); o && o->activeInHierarchy()) out.push_back("failGuid." + std::to_string(i));
  return out;
}

// The headless demo: the autopilot drives the first simple level; one line per checkpoint, the
// finish and the outcome with the reward.
Driver::Reply runDemo(Driver& d) {
  using Json = Driver::Json;
  SettingsStore& store = SettingsStore::instance();
  if (!store.hasKey("SimpleMode")) store.setString("SimpleMode", "true");
  if (!store.hasKey("CurrentDifficulty")) store.setString("CurrentDifficulty", "Easy");
  startLevel(5, -1);
  // The scene loads at the end of a frame, so one frame must run before MainScript can be found.
  d.stepFrame();
  MainScript* ms = MainScript::Instance();
  if (!ms) return Driver::Reply::error("the gameplay scene did not load");
  ms->StartGame();
  Autopilot::get().engage();
  const auto say = [](const Json& j) { std::cout << j.dump() << std::endl; };
  // Level index 5 is the one announced as level 1; its time comes from entry 5, or is 0 when the
  // list is shorter.
  say({{"demo", "level 1"}, {"time", ms->GameThings.size() > 5 ? ms->GameThings[5].Time : 0}});
  // Starting from the checkpoint already set keeps it from being announced as one just reached.
  Transform* lastCheckpoint = ms->PreviousCheckPoint.get();
  bool finishSeen = false;
  // 36,000 frames, or ten minutes at 60 frames a second; a run with neither outcome by then ends
  // as unfinished.
  const int maxFrames = 60 * 600;
  for (int f = 0; f < maxFrames; ++f) {
    d.stepFrame();
    // Fetched anew after each step because a frame may unload the scene and leave the old pointer
    // dangling. With no MainScript left, the loop ends and the outcome is unfinished.
    ms = MainScript::Instance();
    if (!ms) break;
    if (Transform* cp = ms->PreviousCheckPoint.get(); cp && cp != lastCheckpoint) {
      lastCheckpoint = cp;
      say({{"checkpoint", cp->object()->name()}, {"seconds", Runtime::get().gameTime()}});
    }
    if (!finishSeen) {
      // A finish line hides itself when the bus crosses it.
      if (const TypeInfo* finish = Registry::get().find("FinishTrigger"))
        SceneManager::get().activeScene()->forEachObject([&](SceneObject& o) {
          // A finish object that is itself off under a visible parent has been crossed; under a
          // hidden parent it does not count. The flag is tested again here because the walk goes
          // on through the remaining objects after a find, and a second match would print another
          // line.
          if (!finishSeen && o.getBehaviour(*finish) && !o.activeSelf() && o.parent() && o.parent()->activeInHierarchy()) {
            finishSeen = true;
            say({{"finish", o.name()}, {"seconds", Runtime::get().gameTime()}});
          }
        });
    }
    // Read before the completion test but acted on after it: if both hold in one frame, the demo
    // reports complete.
    const bool failed = ms->CanvasObj.LevelFailScreen && ms->CanvasObj.LevelFailScreen->activeInHierarchy();
    if (DataStorage::level_complete) {
      // One more frame runs before the cash is read, so the reply includes what that frame
      // changes.
      d.stepFrame();
      const int reward = ms->GameThings.size() > 5 ? ms->GameThings[5].RewardCash : 0;
      Autopilot::get().disengage();
      return Driver::Reply::ok({{"outcome", "complete"}, {"reward", reward}, {"cash", DataStorage::Cash()},
                                {"seconds", Runtime::get().gameTime()}});
    }
    if (failed) {
      Autopilot::get().disengage();
      return Driver::Reply::ok({{"outcome", "failed"}, {"seconds", Runtime::get().gameTime()}});
    }
  }
  // Each way out of the loop disengages the autopilot, so it does not go on driving during later
  // commands.
  Autopilot::get().disengage();
  return Driver::Reply::ok({{"outcome", "unfinished"}, {"seconds", Runtime::get().gameTime()}});
}

}  // namespace

void addGameCommands(Driver& d) {
  using Json = Driver::Json;
  using Reply = Driver::Reply;
  d.addCommand("play", [&d](const std::vector<std::string>& a, const std::string&) {
    if (a.empty() || a.size() > 2) return Reply::error("play LEVEL [VEHICLE]");
    const Json level = Driver::literal(a[0]);
    const Json vehicle = a.size() == 2 ? Driver::literal(a[1]) : Json(-1);
    // The integer test comes before get<int>, so 2.5 or a word is refused instead of being cut to
    // 2 or throwing.
    if (!level.is_number_integer() || level.get<int>() < 0 || level.get<int>() > 14)
      return Reply::error("play: LEVEL is 0 to 14");
    // The lower bound is -1 because an omitted VEHICLE becomes -1. The reply reads current_vehicle
    // back instead of repeating the argument.
    if (!vehicle.is_number_integer() || vehicle.get<int>() < -1 || vehicle.get<int>() > 8)
      return Reply::error("play: VEHICLE is 0 to 8");
    startLevel(level.get<int>(), vehicle.get<int>());
    d.stepFrame();  // the load happens at the end of this frame
    return Reply::ok({{"play", level}, {"vehicle", DataStorage::current_vehicle},
                      {"scene", SceneManager::get().activeScene()->name()}});
  });
  d.addCommand("drive", [](const std::vector<std::string>& a, const std::string&) {
    // Starts from the override in force, so inputs not named keep their values: after "drive
    // gas=1", "drive steer=0.5" leaves gas at 1.
    DriveInput in = VehicleController::inputOverride().value_or(DriveInput{});
    for (const std::string& kv : a) {
      const auto eq = kv.find('=');
      if (eq == std::string::npos) return Reply::error("drive gas=G brake=B steer=S handbrake=H");
      const std::string key = kv.substr(0, eq);
      const Json v = Driver::literal(kv.substr(eq + 1));
      if (!v.is_number()) return Reply::error("drive: " + key + " takes a number");
      const float x = v.get<float>();
      if (key == "gas") in.gas = x;
      else if (key == "brake") in.brake = x;
      else if (key == "steer") in.steer = x;
      else if (key == "handbrake") in.handbrake = x;
      else return Reply::error("drive: unknown input '" + key + "'");
    }
    // Reached only when every pair was good, so a command with one bad pair changes nothing.
    VehicleController::setInputOverride(in);
    return Reply::ok({{"drive", {{"gas", in.gas}, {"brake", in.brake}, {"steer", in.steer}, {"handbrake", in.handbrake}}}});
  });
  d.addCommand("place", [](const std::vector<std::string>& a, const std::string&) {
    if (a.size() != 3 && a.size() != 4) return Reply::error("place X Y Z [YAW]");
    float v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < a.size(); ++i) {
      const Json j = Driver::literal(a[i]);
      if (!j.is_number()) return Reply::error("place: X Y Z [YAW] are numbers");
      v[i] = j.get<float>();
    }
    VehicleController* vc = playerVehicle();
    if (!vc) return Reply::error("place: no bus in the loaded scenes");
    float yaw = v[3];
    // With three numbers v[3] is still 0, which would turn the bus to yaw 0; its present heading
    // is used instead.
    if (a.size() == 3) yaw = vc->transform().eulerAngles().y;
    vc->place({v[0], v[1], v[2]}, yaw);
    return Reply::ok({{"place", {v[0], v[1], v[2]}}, {"yaw", yaw}});
  });

  d.addCommand("autopilot", [&d](const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 1 && a[0] == "on") {
      VehicleController::setInputOverride(std::nullopt);  // the autopilot's inputs replace `drive`
      Autopilot::get().engage();
      return Reply::ok({{"autopilot", true}});
    }
    if (a.size() == 1 && a[0] == "off") {
      // Switching on dropped the `drive` values, and switching off does not bring them back.
      Autopilot::get().disengage();
      return Reply::ok({{"autopilot", false}});
    }
    // Runs to its end inside this one command, stepping the frames itself, so the reply comes when
    // the drive is over.
    if (a.size() == 1 && a[0] == "demo") return runDemo(d);
    return Reply::error("autopilot on|off");
  });

  d.addCommand("ads", [](const std::vector<std::string>& a, const std::string&) {
    if (a.size() == 2 && a[0] == "fill" && (a[1] == "on" || a[1] == "off")) {
      AdNetworkSettings::setFill(a[1] == "on");
      return Reply::ok({{"ads", "fill"}, {"value", a[1] == "on"}});
    }
    RewardEventOrder order{};
    // The parser fills in the order as part of the test, and runs only once the first word has
    // matched; a name it refuses falls through to the usage text at the end.
    if (a.size() == 2 && a[0] == "order" && AdNetworkSettings::parseRewardOrder(a[1], order)) {
      AdNetworkSettings::setRewardOrder(order);
      return Reply::ok({{"ads", "order"}, {"value", a[1]}});
    }
    if (a.size() == 2 && a[0] == "latency" && Driver::literal(a[1]).is_number()) {
      AdNetworkSettings::setLatency(Driver::literal(a[1]).get<double>());
      return Reply::ok({{"ads", "latency"}, {"value", Driver::literal(a[1])}});
    }
    if (a.size() == 2 && a[0] == "clock" && Driver::literal(a[1]).is_number()) {
      // Moves the advert networks' clock on by this many seconds (the app-open advert's life).
      AdClock::advance(std::chrono::seconds(Driver::literal(a[1]).get<long>()));
      return Reply::ok({{"ads", "clock"}, {"advanced", Driver::literal(a[1])}});
    }
    return Reply::error("ads fill on|off | ads order reward-close|close-reward|close-only | ads latency S | ads clock S");
  });

  d.addStateKey("flags", [] {
    return Json{{"level_complete", DataStorage::level_complete}, {"Level_Fail", DataStorage::Level_Fail},
                {"IsPause", DataStorage::IsPause},           {"InBrakezone", DataStorage::InBrakezone},
                {"AutoBraking", DataStorage::AutoBraking}};
  });
  d.addStateKey("level", [] { return DataStorage::current_level; });
  d.addStateKey("vehicle", [] { return DataStorage::current_vehicle; });
  // The text held by the on-screen clock, not a number; null when there is no MainScript or no
  // text object.
  d.addStateKey("clock", []() -> Json {
    MainScript* ms = MainScript::Instance();
    Text* t = ms ? ms->CanvasObj.TimeText.get() : nullptr;
    return t ? Json(t->text) : Json(nullptr);
  });
  d.addStateKey("health", []() -> Json {
    MainScript* ms = MainScript::Instance();
    return ms ? Json(ms->health) : Json(nullptr);
  });
  // Needs neither MainScript nor a bus, unlike health, speed and position, which are null without
  // them.
  d.addStateKey("cash", [] { return DataStorage::Cash(); });
  d.addStateKey("speed", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? Json(vc->speed()) : Json(nullptr);
  });
  d.addStateKey("position", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? writeValue(vc->transform().position()) : Json(nullptr);
  });
  d.addStateKey("onGround", []() -> Json {
    VehicleController* vc = playerVehicle();
    return vc ? Json(vc->onGround()) : Json(nullptr);
  });
  // The default covers every other mode, so a mode added later would also be reported as touch
  // buttons until it has its own case.
  d.addStateKey("inputMode", [] {
    switch (VehicleController::mobileInput()) {
      case MobileInputMode::SteeringWheel: return Json("steering wheel");
      case MobileInputMode::Tilt: return Json("tilt");
      default: return Json("touch buttons");
    }
  });
  d.addStateKey("panels", [] { return activePanels(); });
  d.addStateKey("advert", [] { return Json(ad_networks::showingKind()); });
}

}  // namespace bd
