#pragma once
// SPDX-License-Identifier: Apache-2.0
// The world's collision dispatcher: Bullet's, with two additions. Pairs with a trigger in them get
// the overlap test of trigger_overlap.h instead of contact generation, and every manifold made or
// dropped is counted, so the reports know when the set of touching pairs may have changed and
// can keep their sorted order otherwise. Inside of bd::phys::World.
#include <cstdint>

#include <btBulletCollisionCommon.h>

namespace bd::phys {

class WorldDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                      btPersistentManifold* sharedManifold,
                                      ebtDispatcherQueryType queryType) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;

  // Goes up by one for each manifold made or dropped.
  std::uint64_t manifoldChanges() const { return m_manifoldChanges; }

 private:
  std::uint64_t m_manifoldChanges = 0;
};

}  // namespace bd::phys
