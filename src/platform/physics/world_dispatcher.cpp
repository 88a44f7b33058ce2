// SPDX-License-Identifier: Apache-2.0
#include "platform/physics/world_dispatcher.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "platform/physics/trigger_overlap.h"

namespace bd::phys {

// Picks the narrow test for a pair and counts manifolds as they come and go. A pair reaches the
// trigger test only when contact points are wanted, one side has no contact response and both
// shapes are covered; otherwise Bullet's choice stands. The trigger algorithm takes and returns
// its manifold through the two overrides below, so it moves the same counter.
btCollisionAlgorithm* WorldDispatcher::findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                                     btPersistentManifold* sharedManifold,
                                                     ebtDispatcherQueryType queryType) {
  const bool trigger = !a->getCollisionObject()->hasContactResponse() || !b->getCollisionObject()->hasContactResponse();
  // Queries (closest points) keep Bullet's own algorithms.
  if (queryType == BT_CONTACT_POINT_ALGORITHMS && trigger && overlapTestCovers(a->getCollisionShape()) &&
      overlapTestCovers(b->getCollisionShape()))
    return newTriggerOverlapAlgorithm(*this, sharedManifold);
  return btCollisionDispatcher::findAlgorithm(a, b, sharedManifold, queryType);
}

btPersistentManifold* WorldDispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  // Making and dropping both add, so a drop followed by a new manifold moves the count by two
  // instead of cancelling out.
  ++m_manifoldChanges;
  return btCollisionDispatcher::getNewManifold(a, b);
}

void WorldDispatcher::releaseManifold(btPersistentManifold* manifold) {
  ++m_manifoldChanges;
  btCollisionDispatcher::releaseManifold(manifold);
}

}  // namespace bd::phys
