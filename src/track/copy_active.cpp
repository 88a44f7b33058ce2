// SPDX-License-Identifier: Apache-2.0
// CopyActive: a link from a panel to another object. Showing the panel shows (or, with Same
// false, hides) the target; hiding the panel takes the target away for good, so showing the
// panel again finds nothing to change.
#include "platform/core/scene_object.h"
#include "track/small_behaviours.h"

namespace bd {

void CopyActive::onActivate() {
  if (SceneObject* t = target.get()) t->setActive(Same);
}

void CopyActive::onDeactivate() {
  if (SceneObject* t = target.get()) SceneObject::destroy(t);
}

void CopyActive::describe(TypeBuilder<CopyActive>& t) {
  t.field("target", &CopyActive::target).field("Same", &CopyActive::Same);
}

}  // namespace bd
