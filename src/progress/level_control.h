#pragma once
// SPDX-License-Identifier: Apache-2.0
// LevelControl: what the objects on a level's track (and the cross-promotion panel at its end) may
// ask of the level being played. The gameplay controller implements it; the callers see only
// these operations, never the controller's fields or its folder, so the track builds without
// level play and level play may depend on the track.
//
// Each operation does exactly what the controller's operation of the same name does; the ones
// without a name of their own in the scene data stand for a field the callers used to write or
// read directly.
#include "platform/core/action_list.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace bd {

class SceneObject;
class Transform;

class LevelControl {
 public:
  // The controller of the loaded gameplay scene, or null when none is loaded (or level play is
  // not part of this program).
  static LevelControl* current();
  // Installed once by level play when its types are registered.
  using Locator = LevelControl* (*)();
  static void setLocator(Locator find);

  // ---- the bus ----
  // The bus in play, or null.
  virtual SceneObject* playerBus() const = 0;

  // ---- checkpoints and the fail zone ----
  // A reached checkpoint becomes the respawn point.
  virtual void SetRespawnPoint(Transform& point) = 0;
  // The bus's last position over a fail-zone surface (layer 12), metres.
  virtual Vec3 lastGroundPoint() const = 0;
  // The bus fell into the fail zone: a respawn, the respawn offer or the failure.
  virtual void ReSpawnByVideo() = 0;

  // ---- damage ----
  // Takes `points` of health (not clamped: the bar shows empty below 0) and shows it on the health
  // bar; an empty bar offers the health second chance.
  virtual void LoseHealth(float points) = 0;

  // ---- jumps ----
  // The bus is on a jump's flight (from the ramp until the path follower lands it).
  virtual bool isJumping() const = 0;
  virtual void JumpAction(bool Action) = 0;

  // ---- parking and the finish ----
  // The parking panel of the gameplay screen, or null.
  virtual SceneObject* parkingPanel() const = 0;
  // What the finishing camera of a parking bay does: `onComplete` runs 2 s into the glide towards
  // `cameraGoal`.
  virtual void SetFinishView(const ActionList& onComplete, const Ref<Transform>& cameraGoal) = 0;
  // Completes the level; the complete panel shows after `t` seconds of game time.
  virtual void OnLevelComplete(float t) = 0;
  // Starts the finishing camera's glide.
  virtual void stairsFinish() = 0;

 protected:
  ~LevelControl() = default;
};

}  // namespace bd
