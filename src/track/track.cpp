// SPDX-License-Identifier: Apache-2.0
#include "track/track.h"

#include "platform/animation/keyframe_animation.h"
#include "track/brake_zone.h"
#include "track/check_point_controller.h"
#include "track/damage_control.h"
#include "track/help.h"
#include "track/jump_control.h"
#include "track/parking_controller.h"
#include "track/small_behaviours.h"
#include "track/sound_manager.h"

namespace bd {

// Fills the shared registry with everything the track uses: the animation types first, then the
// checkpoint, trigger, damage, ramp, brake and parking behaviours one by one, and last the sound,
// help and small-behaviour groups through their own functions. Each string here equals its class
// name, so a renamed class needs a decision about its registered name too.
void registerTrackTypes() {
  registerAnimationTypes();
  Registry& r = Registry::get();
  r.add<CheckPointController>("CheckPointController");
  r.add<FinishTrigger>("FinishTrigger");
  r.add<FailControll>("FailControll");
  r.add<FailCatch>("FailCatch");
  r.add<TriggerControll>("TriggerControll");
  r.add<DamageControl>("DamageControl");
  r.add<CrashController>("CrashController");
  r.add<DestroyEffect>("DestroyEffect");
  r.add<RbTrigger>("RbTrigger");
  r.add<ApplyForce>("ApplyForce");
  r.add<JumpControl>("JumpControl");
  r.add<movingRamp>("movingRamp");
  r.add<BrakeZone>("BrakeZone");
  r.add<ParkingController>("ParkingController");
  r.add<ParkingUI>("ParkingUI");
  registerSoundTypes();
  registerHelpTypes();
  registerSmallBehaviourTypes();
}

}  // namespace bd
