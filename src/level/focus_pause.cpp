// SPDX-License-Identifier: Apache-2.0
#include "level/focus_pause.h"

#include "level/main_script.h"
#include "level/run_state.h"
#include "platform/core/log.h"
#include "progress/data_storage.h"
#include "progress/player_settings.h"

#include <string>

namespace bd::focus_pause {

namespace {

bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

bool pauseRunningLevel(std::string_view why) {
  if (!player_settings::on(player_settings::kPauseOnFocusLoss)) return false;
  MainScript* ms = MainScript::Instance();
  if (!ms) return false;
  const UIObj& ui = ms->CanvasObj;
  // The resume countdown runs in real time and would end while the player is away: it goes, and
  // the level is paused again. The time scale is still 0 then, so the pause's own delayed step
  // (which sets it to 0) is not wanted: left waiting, it would fire after the next resume.
  if (DataStorage::IsPause && shown(ui.ResumeCount) && !DataStorage::level_complete && !DataStorage::Level_Fail) {
    ui.ResumeCount->setActive(false);
    ms->PauseButton();
    ms->cancelInvoke("delay");
    log::info("Paused: " + std::string(why) + " lost during the resume countdown");
    return true;
  }
  if (!run_state::running()) return false;
  ms->PauseButton();
  log::info("Paused: " + std::string(why) + " lost");
  return true;
}

}  // namespace bd::focus_pause
