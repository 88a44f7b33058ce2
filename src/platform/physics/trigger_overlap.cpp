// SPDX-License-Identifier: Apache-2.0
// The overlap test of trigger pairs and the collision algorithm that runs it.
#include "platform/physics/trigger_overlap.h"

#include <new>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

namespace bd::phys {

namespace {

bool isConvexLeaf(int type) {
  return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// Boxes of half extents ea and eb (corners sharp) share a point: no separating axis among the faces
// of either and the nine edge pairs.
bool boxesOverlap(const btVector3& ea, const btTransform& ta, const btVector3& eb, const btTransform& tb) {
  const btMatrix3x3 r = ta.getBasis().transposeTimes(tb.getBasis());  // b's axes in a's frame
  const btVector3 t = (tb.getOrigin() - ta.getOrigin()) * ta.getBasis();
  btScalar ar[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ar[i][j] = btFabs(r[i][j]) + btScalar(1e-6);  // edges nearly parallel
  for (int i = 0; i < 3; ++i)
    if (btFabs(t[i]) > ea[i] + eb[0] * ar[i][0] + eb[1] * ar[i][1] + eb[2] * ar[i][2]) return false;
  for (int j = 0; j < 3; ++j)
    if (btFabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ea[0] * ar[0][j] + ea[1] * ar[1][j] + ea[2] * ar[2][j] + eb[j])
      return false;
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const btScalar ra = ea[i1] * ar[i2][j] + ea[i2] * ar[i1][j];
      const btScalar rb = eb[j1] * ar[i][j2] + eb[j2] * ar[i][j1];
      if (btFabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Distance between the shapes' cores (without margins) from the GJK walk alone; a penetration of
// the cores needs no depth, only the answer.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                   btScalar reach) {
  // Bullet's box-against-box test finds only boxes that sink into each other. The answer is the
  // one for boxes with their edges rounded by the margin: it lies between the boxes at full size
  // and their cores, and only a pair between the two needs the walk.
  if (a->getShapeType() == BOX_SHAPE_PROXYTYPE && b->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto* ba = static_cast<const btBoxShape*>(a);
    const auto* bb = static_cast<const btBoxShape*>(b);
    if (!boxesOverlap(ba->getHalfExtentsWithMargin(), ta, bb->getHalfExtentsWithMargin(), tb)) return false;
    if (boxesOverlap(ba->getHalfExtentsWithoutMargin(), ta, bb->getHalfExtentsWithoutMargin(), tb)) return true;
    reach = 0;
  }
  btGjkEpaSolver2::sResults r;
  const btVector3 guess = tb.getOrigin() - ta.getOrigin();
  const btVector3 start = guess.length2() > SIMD_EPSILON ? guess : btVector3(1, 0, 0);
  if (btGjkEpaSolver2::Distance(a, ta, b, tb, start, r)) return r.distance - a->getMargin() - b->getMargin() <= reach;
  if (r.status == btGjkEpaSolver2::sResults::Penetrating) return true;
  // The walk gave up on a degenerate pair: ask the full penetration test instead.
  return btGjkEpaSolver2::Penetration(a, ta, b, tb, start, r);
}

// Triangles of a mesh near a convex piece (both in the mesh's frame), until one touches it.
struct TouchingTriangle final : btTriangleCallback {
  const btConvexShape* convex = nullptr;
  btTransform convexInMesh;
  btScalar margin = 0;
  btScalar reach = 0;
  bool found = false;
  void processTriangle(btVector3* corners, int, int) override {
    if (found) return;
    btTriangleShape triangle(corners[0], corners[1], corners[2]);
    triangle.setMargin(margin);
    found = convexOverlap(convex, convexInMesh, &triangle, btTransform::getIdentity(), reach);
  }
};

bool convexMeshOverlap(const btConvexShape* convex, const btTransform& tc, const btConcaveShape* mesh,
                       const btTransform& tm, btScalar reach) {
  TouchingTriangle touch;
  touch.convex = convex;
  touch.convexInMesh = tm.inverseTimes(tc);
  touch.margin = mesh->getMargin();
  touch.reach = reach;
  btVector3 lo, hi;
  convex->getAabb(touch.convexInMesh, lo, hi);
  const btVector3 grow(reach + touch.margin, reach + touch.margin, reach + touch.margin);
  mesh->processAllTriangles(&touch, lo - grow, hi + grow);
  return touch.found;
}

bool boundsMeet(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb,
                btScalar reach) {
  btVector3 loA, hiA, loB, hiB;
  a->getAabb(ta, loA, hiA);
  b->getAabb(tb, loB, hiB);
  const btVector3 grow(reach, reach, reach);
  return TestAabbAgainstAabb2(loA - grow, hiA + grow, loB, hiB);
}

// One contact point kept in the pair's manifold while the pair overlaps.
class TriggerOverlapAlgorithm final : public btCollisionAlgorithm {
 public:
  explicit TriggerOverlapAlgorithm(const btCollisionAlgorithmConstructionInfo& info) : btCollisionAlgorithm(info) {}
  ~TriggerOverlapAlgorithm() override {
    if (m_manifold) m_dispatcher->releaseManifold(m_manifold);
  }

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    if (!m_manifold) m_manifold = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
    result->setPersistentManifold(m_manifold);
    m_manifold->clearManifold();
    const btTransform& ta = a->getWorldTransform();
    const btTransform& tb = b->getWorldTransform();
    if (!shapesOverlap(a->getCollisionShape(), ta, b->getCollisionShape(), tb)) return;
    // Where and how deep is not asked of a trigger: the point is midway between the two origins.
    const btVector3 mid = (ta.getOrigin() + tb.getOrigin()) * btScalar(0.5);
    btManifoldPoint point(ta.invXform(mid), tb.invXform(mid), btVector3(0, 1, 0), 0);
    point.m_positionWorldOnA = mid;
    point.m_positionWorldOnB = mid;
    m_manifold->addManifoldPoint(point);
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (m_manifold) manifolds.push_back(m_manifold);
  }

 private:
  btPersistentManifold* m_manifold = nullptr;
};

}  // namespace

bool overlapTestCovers(const btCollisionShape* shape) {
  if (!shape) return false;
  const int type = shape->getShapeType();
  if (isConvexLeaf(type) || type == TRIANGLE_MESH_SHAPE_PROXYTYPE) return true;
  if (type != COMPOUND_SHAPE_PROXYTYPE) return false;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    if (!overlapTestCovers(compound->getChildShape(i))) return false;
  return true;
}

bool shapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb,
                   btScalar reach) {
  if (a->isCompound() || b->isCompound()) {
    const bool splitA = a->isCompound();
    const auto* compound = static_cast<const btCompoundShape*>(splitA ? a : b);
    const btTransform& tc = splitA ? ta : tb;
    const btCollisionShape* other = splitA ? b : a;
    const btTransform& to = splitA ? tb : ta;
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const btCollisionShape* child = compound->getChildShape(i);
      const btTransform tchild = tc * compound->getChildTransform(i);
      if (!boundsMeet(child, tchild, other, to, reach)) continue;
      if (shapesOverlap(child, tchild, other, to, reach)) return true;
    }
    return false;
  }
  if (a->isConvex() && b->isConvex())
    return convexOverlap(static_cast<const btConvexShape*>(a), ta, static_cast<const btConvexShape*>(b), tb, reach);
  if (a->isConvex() && b->isConcave())
    return convexMeshOverlap(static_cast<const btConvexShape*>(a), ta, static_cast<const btConcaveShape*>(b), tb, reach);
  if (a->isConcave() && b->isConvex())
    return convexMeshOverlap(static_cast<const btConvexShape*>(b), tb, static_cast<const btConcaveShape*>(a), ta, reach);
  return false;
}

btCollisionAlgorithm* newTriggerOverlapAlgorithm(btDispatcher& dispatcher, btPersistentManifold* sharedManifold) {
  btCollisionAlgorithmConstructionInfo info;
  info.m_dispatcher1 = &dispatcher;
  info.m_manifold = sharedManifold;
  void* memory = dispatcher.allocateCollisionAlgorithm(int(sizeof(TriggerOverlapAlgorithm)));
  return new (memory) TriggerOverlapAlgorithm(info);
}

}  // namespace bd::phys
