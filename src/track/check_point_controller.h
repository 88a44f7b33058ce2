#pragma once
// SPDX-License-Identifier: Apache-2.0
// Checkpoints, the finish line, the fail zone and the general trigger: the trigger volumes that
// record how far the bus has come and that end or interrupt the level.
#include "platform/core/action_list.h"
#include "platform/core/registry.h"

#include <string>

namespace bd {

class Collider;

// A checkpoint: reaching it makes it the respawn point and reveals the next one of its chain. Its
// trigger collider is on its object and its marker is its first child.
class CheckPointController : public Behaviour {
 public:
  Ref<SceneObject> NextCheckPoint;  // shown (object, collider and marker) when this one is reached

  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<CheckPointController>& t);
};

// The finish line: crossing it runs the scene's finish actions half-way through the delay and
// asks the cross-promotion panel to show at its end; the level completes when the panel closes.
class FinishTrigger : public Behaviour {
 public:
  float Delay = 6.0f;                   // seconds of game time to the cross-promotion step
  ActionList OnHittingFinishTrigger;    // run after Delay × 0.5

  // Scheduled by name on this behaviour when the line is crossed; they run although the finish
  // object hides itself at once.
  void Wait();
  void waitForXpromo();

  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<FinishTrigger>& t);
};

// The fail zone: held YOffset below the bus's last position over a fail-zone surface (layer 12),
// it catches the bus as it falls and asks the level for a respawn.
class FailControll : public Behaviour {
 public:
  float YOffset = 0.0f;  // metres below the bus's last position over a fail-zone surface

  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<FailControll>& t);
};

// The ground beside the track (the road's catch sheet, laid just above its ground): a bus that
// reaches it has left the track and is caught as a fall into the fail zone is. It stays where the
// road laid it.
class FailCatch : public Behaviour {
 public:
  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<FailCatch>& t);
};

// A general trigger: runs its actions when a collider with the given tag enters, once or every time.
class TriggerControll : public Behaviour {
 public:
  std::string targetTag = "Player";
  ActionList OnTrigger;
  bool keepColliderAfterTrigger = false;  // false: the first firing disables the trigger's collider

  void onTriggerEnter(Collider& other) override;
  static void describe(TypeBuilder<TriggerControll>& t);
};

}  // namespace bd
