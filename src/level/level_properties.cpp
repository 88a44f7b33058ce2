// SPDX-License-Identifier: Apache-2.0
#include "level/level_properties.h"

#include "platform/core/scene_object.h"

namespace bd {

namespace {
// Shows or hides a level's dressing by environment number. SetUpEnv goes through show, which
// passes over a reference that is not set, so a level can leave out objects it does not have.
void show(const Ref<SceneObject>& o, bool visible) {
  if (SceneObject* obj = o.get()) obj->setActive(visible);
}
}  // namespace

void LevelProperties::SetUpEnv(int i) {
  switch (i) {
    // OtherPorps is left in whatever state it already had.
    case 2: show(Space, false); break;
    case 1:
      show(Space, true);
      show(OtherPorps, false);
      break;
    case -1:
      show(Space, false);
      show(OtherPorps, false);
      break;
    default: break;
  }
}

void LevelProperties::describe(TypeBuilder<LevelProperties>& t) {
  t.field("Space", &LevelProperties::Space)
      .field("Mountain", &LevelProperties::Mountain)
      .field("Mountan2", &LevelProperties::Mountan2)
      .field("City", &LevelProperties::City)
      .field("OtherPorps", &LevelProperties::OtherPorps)
      .op("SetUpEnv", &LevelProperties::SetUpEnv);
}

}  // namespace bd
