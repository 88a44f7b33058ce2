// SPDX-License-Identifier: Apache-2.0
// The headless demo (`busdrive --headless --demo`, and `play.sh` without a display): the autopilot
// drives the first simple-mode level; one line per checkpoint, the finish and the outcome with
// the reward.
#include "app/app.h"

#include "level/level_data.h"
#include "level/main_script.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/settings_store.h"
#include "platform/vehicle/autopilot/autopilot.h"
#include "progress/progress.h"
#include "track/check_point_controller.h"

#include <iostream>

namespace bd {

namespace {

using Json = Driver::Json;
using Reply = Driver::Reply;

constexpr int kDemoLevel = kFirstSimpleLevel;
constexpr int kMaxFrames = 60 * 600;  // ten minutes of game time

void say(const Json& line) { std::cout << Driver::dump(line) << std::endl; }

const LevelData* demoLevel(const MainScript& ms) {
  return kDemoLevel < static_cast<int>(ms.GameThings.size()) ? &ms.GameThings[kDemoLevel] : nullptr;
}

// The level's finish lines, found once: a finish line hides itself when the bus crosses it.
class FinishWatch {
 public:
  FinishWatch() {
    for (FinishTrigger* f : findObjectsOfType<FinishTrigger>(true)) m_lines.emplace_back(&f->object());
  }
  // The first line crossed, at the first look after the crossing; nothing after that.
  SceneObject* crossed() {
    for (Ref<SceneObject>& line : m_lines)
      if (SceneObject* o = line.get(); o && !o->activeSelf() && o->parent() && o->parent()->activeInHierarchy()) {
        m_lines.clear();
        return o;
      }
    return nullptr;
  }

 private:
  std::vector<Ref<SceneObject>> m_lines;
};

Reply outcome(const char* what, Json extra = Json::object()) {
  Autopilot::get().disengage();
  Json body = {{"outcome", what}};
  body.update(extra);
  body["seconds"] = Runtime::get().gameTime();
  return Reply::ok(body);
}

}  // namespace

Driver::Reply runDemo(Driver& d) {
  SettingsStore& store = SettingsStore::instance();
  if (!store.hasKey("SimpleMode")) store.setString("SimpleMode", "true");
  if (!store.hasKey("CurrentDifficulty")) store.setString("CurrentDifficulty", "Easy");
  if (std::string error = playLevel(kDemoLevel, -1, d.stepFrame); !error.empty())
    return Reply::error(Driver::ErrorKind::Failed, "the demo level did not start: " + error);
  MainScript* ms = MainScript::Instance();
  ms->StartGame();
  Autopilot::get().engage();
  const LevelData* level = demoLevel(*ms);
  say({{"demo", "level 1"}, {"time", level ? level->Time : 0}});
  const int reward = level ? level->RewardCash : 0;
  FinishWatch finish;
  Transform* lastCheckpoint = ms->PreviousCheckPoint.get();
  for (int f = 0; f < kMaxFrames; ++f) {
    d.stepFrame();
    ms = MainScript::Instance();
    if (!ms) break;
    if (Transform* cp = ms->PreviousCheckPoint.get(); cp && cp != lastCheckpoint) {
      lastCheckpoint = cp;
      say({{"checkpoint", cp->object()->name()}, {"seconds", Runtime::get().gameTime()}});
    }
    if (SceneObject* line = finish.crossed()) say({{"finish", line->name()}, {"seconds", Runtime::get().gameTime()}});
    if (DataStorage::level_complete) {
      d.stepFrame();
      return outcome("complete", {{"reward", reward}, {"cash", DataStorage::Cash()}});
    }
    if (ms->CanvasObj.LevelFailScreen && ms->CanvasObj.LevelFailScreen->activeInHierarchy()) return outcome("failed");
  }
  return outcome("unfinished");
}

}  // namespace bd
