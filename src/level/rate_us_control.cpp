// SPDX-License-Identifier: Apache-2.0
#include "level/rate_us_control.h"

#include "level/level_complete_ui.h"
#include "level/main_script.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "progress/data_storage.h"

namespace bd {
namespace {

// Stars from which the rating counts as a good one.
constexpr int kGoodRating = 4;
// Seconds of game time the thank-you note stays up.
constexpr float kThankYouSeconds = 1.0f;

}  // namespace

void RateUsControl::onActivate() {
  setActive(ThankYouNote, false);
  setActive(RateusB, false);
  setActive(StarsObj, true);
}

void RateUsControl::OnStarsClick(int count) {
  for (std::size_t i = 0; i < Stars.size(); ++i) setActive(Stars[i], static_cast<int>(i) < count);
  c = count;
  setActive(RateusB, true);
  log::info("Stars Press");
}

void RateUsControl::RateUs() {
  MainScript* main = MainScript::Instance();
  if (c >= kGoodRating && main) main->RateUsButton();
  if (DataStorage::level_complete && main) main->levelCompleteScreen(0.0f);
  setActive(RateusB, false);
  Switch();
  // A delayed call, not a routine: it must still run if the panel is hidden in the meantime.
  invoke(kThankYouSeconds, [this] { TurnOff(); }, "TurnOff");
  DataStorage::Rating(1);
}

void RateUsControl::Switch() {
  setActive(StarsObj, false);
  setActive(ThankYouNote, true);
}

void RateUsControl::TurnOff() {
  object().setActive(false);
  if (auto* complete = findObjectOfType<LevelCompleteUI>(true)) complete->OfferClose();
}

void RateUsControl::describe(TypeBuilder<RateUsControl>& t) {
  t.field("Stars", &RateUsControl::Stars)
      .field("StarsObj", &RateUsControl::StarsObj)
      .field("RateusB", &RateUsControl::RateusB)
      .field("ThankYouNote", &RateUsControl::ThankYouNote)
      .field("c", &RateUsControl::c)
      .op("OnStarsClick", &RateUsControl::OnStarsClick)
      .op("RateUs", &RateUsControl::RateUs)
      .op("Switch", &RateUsControl::Switch)
      .op("TurnOff", &RateUsControl::TurnOff);
}

}  // namespace bd
