// SPDX-License-Identifier: Apache-2.0
#include "track/parking_controller.h"

#include "platform/core/time.h"
#include "platform/physics/components/physics_components.h"
#include "progress/data_storage.h"
#include "track/player.h"

#include <cmath>

namespace bd {

namespace {
// Seconds from completion by parking to the complete panel.
constexpr float kCompletePanelDelay = 5.0f;
}  // namespace

// ---- bay ------------------------------------------------------------------------------------------

float ParkingController::GetRotation_0_360(float x) {
  // Rounding up takes off one turn too many for most positive angles, and the next line gives it
  // back: 370 becomes 370 - 720 = -350, then 10. For -30 nothing is taken off and it becomes 330.
  float r = x - std::ceil(x / 360.0f) * 360.0f;
  if (r < 0.0f) r += 360.0f;
  return r;
}

// `a` is compared as given, so it must already lie in 0..360; only the two edges are normalised
// here.
bool ParkingController::linedUp(float a, float bayHeading, float angleRange) {
  const float lo = GetRotation_0_360(bayHeading - angleRange);
  const float hi = GetRotation_0_360(bayHeading + angleRange);
  // Example: a bay at 10° with a range of 20° gives lo 350 and hi 30, so 355 and 5 are in line
  // while 350, 30 and 180 are not.
  if (lo > hi) return a > lo || a < hi;  // the window wraps past 0°
  return lo < a && a < hi;
}

void ParkingController::showPanel(bool shown) {
  LevelControl* level = track::level();
  if (!level) return;
  if (SceneObject* panel = level->parkingPanel()) panel->setActive(shown);
}

void ParkingController::onTriggerStay(Collider& other) {
  SceneObject& o = other.object();
  if (o.compareTag("Untagged")) return;  // the ground and the scenery leave the panel as it is
  if (o.compareTag("Player") && !DataStorage::level_complete) {
    VehicleController* v = track::playerVehicle();
    // The vehicle controller's body comes first, then the one the collider belongs to; with no
    // body at all the speed counts as zero, that is, standing.
    Rigidbody* rb = v ? v->rigidbody() : other.attachedRigidbody();
    const Vec3 vel = rb ? rb->velocity() : Vec3(0);
    // Squared lengths are compared, which saves a root; 0.2 is about 0.45 m/s, or 1.6 km/h.
    const bool standing = glm::dot(vel, vel) < kStandingSpeedSq;
    // This is the full distance between the two positions, height included; exactly maxDistance
    // still counts as near enough.
    const float d = glm::distance(transform().position(), o.transform().position());
    if (standing && !(d > maxDistance) &&
        linedUp(o.transform().eulerAngles().y, transform().eulerAngles().y, angleRange)) {
      LevelControl* level = track::level();
      if (!level) return;
      SceneObject* panel = level->parkingPanel();
      if (panel) panel->setActive(true);
      // The bay's own actions and camera goal are handed to the level while the bar is still
      // filling, since ParkingUI completes the level without knowing them.
      level->SetFinishView(OnComplete, FinishPos);
      // The panel remembers which bay showed it, so that it can switch that bay off on completion.
      if (panel)
        if (ParkingUI* ui = panel->getBehaviour<ParkingUI>()) ui->ParkingPointer = &object();
      return;
    }
  }
  // Hiding the panel also loses the hold: ParkingUI starts from zero at its next showing, so the
  // bus must stay parked without a break.
  showPanel(false);  // moving, out of distance, out of line, complete, or another tag
}

void ParkingController::describe(TypeBuilder<ParkingController>& t) {
  t.field("angleRange", &ParkingController::angleRange)
      .field("maxDistance", &ParkingController::maxDistance)
      .field("FinishPos", &ParkingController::FinishPos)
      .field("OnComplete", &ParkingController::OnComplete)
      .staticOp("GetRotation_0_360", &ParkingController::GetRotation_0_360);
}

// ---- panel ----------------------------------------------------------------------------------------

void ParkingUI::onActivate() {
  fillValue = 0.0f;  // every showing starts the hold again
  if (Image* bar = LoadingBar.get()) bar->setFillAmount(0.0f);
}

void ParkingUI::onFrame() {
  // The frame that takes fillValue past 1 still returns here, so the level completes one frame
  // later, after the full bar has been set.
  if (fillValue <= 1.0f) {
    fillValue += Time::deltaTime() / kHoldSeconds;
    if (Image* bar = LoadingBar.get()) bar->setFillAmount(clamp01(fillValue));
    return;
  }
  if (DataStorage::level_complete) return;  // completes once
  LevelControl* level = track::level();
  // Without a level fillValue stays above 1, so the next frame tries again.
  if (!level) return;
  level->OnLevelComplete(kCompletePanelDelay);
  level->stairsFinish();
  if (SceneObject* bay = ParkingPointer.get()) bay->setActive(false);
  object().setActive(false);
}

void ParkingUI::describe(TypeBuilder<ParkingUI>& t) {
  t.field("LoadingBar", &ParkingUI::LoadingBar)
      .field("fillValue", &ParkingUI::fillValue)
      .field("ParkingPointer", &ParkingUI::ParkingPointer);
}

}  // namespace bd
