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

// Distance between the shapes' cores (without margins) from the GJK walk alone; a penetration of
// the cores needs no depth, only the answer.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                   btScalar reach) {
  // Bullet's box-against-box test finds only boxes that sink into each other.
  if (a->getShapeType() == BOX_SHAPE_PROXYTYPE && b->getShapeType() == BOX_SHAPE_PROXYTYPE) reach = 0;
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
