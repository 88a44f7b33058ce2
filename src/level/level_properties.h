#pragma once
// SPDX-License-Identifier: Apache-2.0
// A level's environment dressing: the objects that show or hide with the chosen environment.
// Only Space and OtherPorps are switched; the other three are kept for the level designers.
#include "platform/core/registry.h"

namespace bd {

class LevelProperties : public Behaviour {
 public:
  Ref<SceneObject> Space;       // the galaxy look: shown for environment 1, hidden for 2
  Ref<SceneObject> Mountain;
  Ref<SceneObject> Mountan2;
  Ref<SceneObject> City;
  Ref<SceneObject> OtherPorps;  // the props of the day and city looks: hidden for environment 1

  // 2: Space hidden; 1: Space shown, OtherPorps hidden; -1: both hidden; any other: no change.
  void SetUpEnv(int i);
  static void describe(TypeBuilder<LevelProperties>& t);
};

}  // namespace bd
