#pragma once
// SPDX-License-Identifier: Apache-2.0
// Triggers only need to know whether two bodies overlap, never where or how deeply, so a pair with a
// trigger in it gets its own narrow test here instead of Bullet's contact generation: a distance
// test between convex pieces that stops at the first piece found touching. Bullet's own path runs
// a penetration-depth search for every triangle a trigger box sinks into (a cone's trigger box
// reaches below the road it stands on) on every step; this one costs a few distance tests.
// Inside of bd::phys::World.
#include <btBulletCollisionCommon.h>

namespace bd::phys {

// Two surfaces at most this far apart touch (metres): Bullet keeps contact points a little past
// touching (2 cm), and the reports count only these.
constexpr btScalar kTouchDistance = 0.005f;

// Whether the overlap test below knows the shape: boxes, spheres, capsules, triangle meshes and
// compounds of them.
bool overlapTestCovers(const btCollisionShape* shape);

// True when the shapes, placed at `ta` and `tb`, come within `reach` metres of each other. Two
// meshes never touch (as in Bullet); a convex piece wholly inside a closed mesh does not touch it.
bool shapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb, btScalar reach = kTouchDistance);

// The algorithm that tests a trigger pair (one with an object without contact response): it keeps
// one contact point in the pair's manifold while the shapes touch and none while they do not, so
// whatever reads the manifolds sees the overlap as before. Allocated from `dispatcher`'s pool.
btCollisionAlgorithm* newTriggerOverlapAlgorithm(btDispatcher& dispatcher, btPersistentManifold* sharedManifold);

}  // namespace bd::phys
