// SPDX-License-Identifier: Apache-2.0
#include "level/driving_aids.h"

#include "level/main_script.h"
#include "platform/core/scene_object.h"
#include "platform/input/game/driving_input.h"
#include "platform/input/rumble.h"
#include "progress/data_storage.h"
#include "progress/player_settings.h"

#include <algorithm>

namespace bd {

// ---- one thumb ------------------------------------------------------------------------------------

void OneThumbMode::onFirstActive() {
  const bool on = player_settings::on(player_settings::kOneThumb);
  DrivingInput::setOneThumb(on);
  if (SceneObject* pedal = gasPedal.get()) pedal->setActive(!on);
}

// The mode belongs to the level: the menus and the next scene drive as usual until it loads again.
void OneThumbMode::onDestroy() { DrivingInput::setOneThumb(false); }

void OneThumbMode::describe(TypeBuilder<OneThumbMode>& t) { t.field("gasPedal", &OneThumbMode::gasPedal); }

// ---- rumble ---------------------------------------------------------------------------------------

void RumbleFeedback::onFirstActive() {
  MainScript* ms = MainScript::Instance();
  m_health = ms ? ms->health : 100.0f;
  m_jumping = ms && ms->IsJumping;
}

void RumbleFeedback::onLateFrame() {
  MainScript* ms = MainScript::Instance();
  if (!ms) return;
  const float lost = m_health - ms->health;
  const bool landed = m_jumping && !ms->IsJumping;
  m_health = ms->health;
  m_jumping = ms->IsJumping;
  if (!player_settings::on(player_settings::kRumble)) return;
  // Health only goes down in a crash; it comes back up with a second chance, which is no crash.
  if (lost > 0.0f && fullCrash > 0.0f) Rumble::request(std::clamp(lost / fullCrash, 0.25f, 1.0f), crashSeconds);
  if (landed && !DataStorage::Level_Fail) Rumble::request(landingStrength, landingSeconds);
}

void RumbleFeedback::describe(TypeBuilder<RumbleFeedback>& t) {
  t.field("crashSeconds", &RumbleFeedback::crashSeconds)
      .field("fullCrash", &RumbleFeedback::fullCrash)
      .field("landingStrength", &RumbleFeedback::landingStrength)
      .field("landingSeconds", &RumbleFeedback::landingSeconds);
}

}  // namespace bd
