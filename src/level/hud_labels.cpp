// SPDX-License-Identifier: Apache-2.0
#include "level/hud_labels.h"

#include "level/best_run_recorder.h"
#include "level/run_state.h"
#include "platform/core/scene.h"
#include "platform/vehicle/controller/vehicle_controller.h"
#include "progress/best_times.h"
#include "progress/data_storage.h"

#include <cmath>

namespace bd {

namespace {

// Keeps three small HUD parts in step with the game's state. The speed readout and the brake lamp
// compare on each frame and write only on a change, while the best time is written on activation
// or when Refresh is called. Both text labels find their Text through labelOf, which prefers the
// set reference and falls back to the owner's own object.
Text* labelOf(const Ref<Text>& set, const Behaviour& owner) {
  if (Text* t = set.get()) return t;
  return owner.object().getBehaviour<Text>();
}

}  // namespace

void SpeedReadout::onFrame() {
  Text* t = labelOf(label, *this);
  VehicleController* v = run_state::vehicle();
  if (!t || !v) return;
  const float kmh = v->speed();
  // Rounding NaN or infinity has no defined result, so such a speed shows as 0; 86.6 shows as 87.
  const int shown = std::isfinite(kmh) ? static_cast<int>(std::lround(kmh)) : 0;
  // m_shown starts at -1, so a standing bus still gets its first "0 km/h" written.
  if (shown == m_shown) return;
  m_shown = shown;
  t->text = std::to_string(shown) + suffix;
}

void SpeedReadout::describe(TypeBuilder<SpeedReadout>& t) {
  t.field("label", &SpeedReadout::label).field("suffix", &SpeedReadout::suffix);
}

void BestTimeLabel::onActivate() { Refresh(); }

void BestTimeLabel::Refresh() {
  Text* t = labelOf(label, *this);
  if (!t) return;
  const float best = best_times::get(DataStorage::current_level, best_times::currentRunClass());
  if (best <= 0.0f) {
    t->text = noneText;
    return;
  }
  const BestRunRecorder* recorder = findObjectOfType<BestRunRecorder>(true);
  const bool justSet = recorder && recorder->newBest();
  t->text = (justSet ? newBestText : prefix) + best_times::text(best);
}

void BestTimeLabel::describe(TypeBuilder<BestTimeLabel>& t) {
  t.field("label", &BestTimeLabel::label)
      .field("prefix", &BestTimeLabel::prefix)
      .field("noneText", &BestTimeLabel::noneText)
      .field("newBestText", &BestTimeLabel::newBestText)
      .op("Refresh", &BestTimeLabel::Refresh);
}

void BrakeZoneLamp::onFrame() {
  SceneObject* l = lamp.get();
  if (l && l->activeSelf() != DataStorage::InBrakezone) l->setActive(DataStorage::InBrakezone);
}

void BrakeZoneLamp::describe(TypeBuilder<BrakeZoneLamp>& t) { t.field("lamp", &BrakeZoneLamp::lamp); }

}  // namespace bd
