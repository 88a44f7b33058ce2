// SPDX-License-Identifier: Apache-2.0
// The trigger pairs' own overlap test agrees with Bullet's contact generation, which the reports
// were read from before: same answer for separated, touching, sunk and contained pieces, boxes,
// spheres, capsules, meshes and compounds. And in a world, a trigger sunk into a mesh floor is
// reported as Bullet's path would: one enter, stays, one exit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics/trigger_overlap.h"
#include "world_fixture.h"

namespace bd::phys::test {
namespace {

// Shapes for one case, kept alive with the meshes' storage.
struct Shapes {
  // Compounds hold plain pointers to their children, so every shape, child pieces included, is
  // owned here until the case ends.
  std::vector<std::unique_ptr<btCollisionShape>> owned;
  std::vector<std::unique_ptr<btTriangleMesh>> meshes;

  // Bullet takes half extents: box(1, 1, 1) is 2 m wide, with faces at -1 and 1.
  btCollisionShape* box(float x, float y, float z) { return keep(new btBoxShape(btVector3(x, y, z))); }
  btCollisionShape* sphere(float r) { return keep(new btSphereShape(r)); }
  // The height counts only the straight part along Y. The caps add a radius at each end, so
  // capsule(0.3, 2) is 2.6 m long.
  btCollisionShape* capsule(float r, float h) { return keep(new btCapsuleShape(r, h)); }
  // A square floor of two triangles at y = 0, `half` metres each way from the origin.
  btCollisionShape* floor(float half) {
    auto mesh = std::make_unique<btTriangleMesh>();
    const btVector3 a(-half, 0, -half), b(half, 0, -half), c(half, 0, half), d(-half, 0, half);
    mesh->addTriangle(a, b, c);
    mesh->addTriangle(a, c, d);
    btCollisionShape* s = keep(new btBvhTriangleMeshShape(mesh.get(), true));
    // The shape reads its triangles through the pointer it was given. Moving the unique_ptr leaves
    // the mesh at the same address, so that pointer stays good.
    meshes.push_back(std::move(mesh));
    return s;
  }
  // Two pieces `gap` metres apart along x, as the colliders of one rigid body.
  btCollisionShape* pair(btCollisionShape* left, btCollisionShape* right, float gap) {
    // The gap runs from centre to centre: 6 puts the pieces at x = -3 and x = 3.
    auto* c = new btCompoundShape();
    c->addChildShape(at(-gap / 2, 0, 0), left);
    c->addChildShape(at(gap / 2, 0, 0), right);
    return keep(c);
  }
  btCollisionShape* keep(btCollisionShape* s) {
    owned.emplace_back(s);
    return s;
  }
  static btTransform at(float x, float y, float z, float yawDegrees = 0, float rollDegrees = 0) {
    btQuaternion q;
    // setEulerZYX takes the angles about Z, Y and X in that order, so roll turns about Z and yaw
    // about Y.
    q.setEulerZYX(btRadians(rollDegrees), btRadians(yawDegrees), 0);
    return btTransform(q, btVector3(x, y, z));
  }
};

// What the reports saw through Bullet's own narrow phase: the deepest point of a fresh pass.
bool bulletSaysTouching(btCollisionShape* a, const btTransform& ta, btCollisionShape* b, const btTransform& tb) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btCollisionObject oa, ob;
  oa.setCollisionShape(a);
  oa.setWorldTransform(ta);
  ob.setCollisionShape(b);
  ob.setWorldTransform(tb);
  btCollisionObjectWrapper wa(nullptr, a, &oa, ta, -1, -1);
  btCollisionObjectWrapper wb(nullptr, b, &ob, tb, -1, -1);
  // With no shared manifold passed in, the algorithm makes its own, so no points from an earlier
  // pass can enter the answer. Two meshes get Bullet's empty algorithm, which makes no contacts.
  btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
  if (!algorithm) return false;
  btManifoldResult result(&wa, &wb);
  btDispatcherInfo info;
  algorithm->processCollision(&wa, &wb, info, &result);
  btManifoldArray manifolds;
  algorithm->getAllContactManifolds(manifolds);
  // A contact's distance is negative when sunk and positive across a gap. Bullet also keeps points
  // for pairs slightly apart, so a point counts only within kTouchDistance.
  bool touching = false;
  for (int m = 0; m < manifolds.size(); ++m)
    for (int p = 0; p < manifolds[m]->getNumContacts(); ++p)
      touching = touching || manifolds[m]->getContactPoint(p).getDistance() <= kTouchDistance;
  // The dispatcher built the algorithm in its own pool, so the destructor is called by hand before
  // the memory goes back. It also releases the manifolds, so the points must be read first.
  algorithm->~btCollisionAlgorithm();
  dispatcher.freeCollisionAlgorithm(algorithm);
  return touching;
}

struct OverlapCase {
  const char* name;
  bool touching;  // the answer both must give
  // Must set both shapes and both transforms, because a default btTransform is uninitialised. The
  // shapes are made in the caller's Shapes so that they outlive this call.
  std::function<void(Shapes&, btCollisionShape*&, btTransform&, btCollisionShape*&, btTransform&)> make;
};

class TriggerOverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(TriggerOverlapTest, AgreesWithBulletsContactPoints) {
  const OverlapCase& c = GetParam();
  Shapes shapes;
  btCollisionShape *a = nullptr, *b = nullptr;
  btTransform ta, tb;
  c.make(shapes, a, ta, b, tb);
  // Bullet is held to the table first, so a failure tells a wrong expectation from a wrong
  // shapesOverlap. The swapped call below matters for mixed pairs such as mesh and box.
  EXPECT_EQ(bulletSaysTouching(a, ta, b, tb), c.touching) << "the case itself is wrong";
  EXPECT_EQ(shapesOverlap(a, ta, b, tb), c.touching);
  EXPECT_EQ(shapesOverlap(b, tb, a, ta), c.touching) << "the order of the pair matters";
}

using S = Shapes;
const OverlapCase kCases[] = {
    {"BoxesACentimetreApart", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.box(0.5f, 0.5f, 0.5f), tb = S::at(1.51f, 0, 0);
     }},
    {"SphereThreeMillimetresOffABox", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // The sphere's near side is at 1.503 - 0.5 = 1.003, a 3 mm gap that still counts as
       // touching, while the 1 cm gap over the mesh floor below does not. kTouchDistance has to
       // lie between the two.
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.sphere(0.5f), tb = S::at(1.503f, 0, 0);
     }},
    // Bullet's box-against-box test only finds boxes that sink into each other.
    {"BoxesThreeMillimetresApart", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.box(0.5f, 0.5f, 0.5f), tb = S::at(1.503f, 0, 0);
     }},
    {"BoxesThreeMillimetresIntoEachOther", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.box(0.5f, 0.5f, 0.5f), tb = S::at(1.497f, 0, 0);
     }},
    {"BoxesOverlapping", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.box(0.5f, 0.5f, 0.5f), tb = S::at(1.3f, 0.2f, 0, 30);
     }},
    {"SmallBoxWhollyInsideABigOne", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // The small box spans y -0.5 to 0.5 and reaches only x = 0.41, so no side faces cross.
       // Boxes count as solid, not as surfaces.
       a = s.box(0.8f, 0.7f, 0.8f), ta = S::at(0, 0.2f, 0), b = s.box(0.25f, 0.5f, 0.25f), tb = S::at(0.1f, 0, 0, 15);
     }},
    {"SphereInsideABox", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.sphere(0.25f), tb = S::at(0.2f, -0.1f, 0);
     }},
    {"SphereTwoCentimetresOffAFace", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.sphere(0.5f), tb = S::at(0, 1.52f, 0);
     }},
    {"TiltedCapsuleAcrossACorner", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // The capsule's axis runs across the corner at (1, 1), 0.2 * sqrt(2) = 0.283 m away. With a
       // radius of 0.3 it sinks in by under 2 cm.
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.capsule(0.3f, 2), tb = S::at(1.2f, 1.2f, 0, 0, 45);
     }},
    {"CapsulePassingAboveABox", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // Lying along X its underside is at 1.4 - 0.3 = 1.1, clear of the top at 1. Upright it
       // would reach down to 0.1, so ignoring the rotation gives the wrong answer.
       a = s.box(1, 1, 1), ta = S::at(0, 0, 0), b = s.capsule(0.3f, 2), tb = S::at(0, 1.4f, 0, 0, 90);
     }},
    {"BoxSunkIntoAMeshFloor", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.floor(10), ta = S::at(0, 0, 0), b = s.box(0.8f, 0.7f, 0.8f), tb = S::at(2, 0.5f, -3);
     }},
    {"BoxACentimetreAboveAMeshFloor", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.floor(10), ta = S::at(0, 0, 0), b = s.box(0.8f, 0.7f, 0.8f), tb = S::at(2, 0.71f, -3);
     }},
    {"BoxWhollyBelowAMeshFloor", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // A mesh is a surface with nothing solid beneath it: the box's top at -1.3 is clear of the
       // plane.
       a = s.floor(10), ta = S::at(0, 0, 0), b = s.box(0.8f, 0.7f, 0.8f), tb = S::at(2, -2, -3);
     }},
    {"BoxOverTheEdgeOfAMovedMesh", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // In the mesh's own axes the box is centred near x = 0.89, z = 1.67 and reaches z = 2.35,
       // past the edge at 2. Both the shift and the yaw must be undone to find it.
       a = s.floor(2), ta = S::at(5, 1, 0, 30), b = s.box(0.5f, 0.5f, 0.5f), tb = S::at(6.6f, 1.2f, 1.0f);
     }},
    {"CompoundTouchingWithItsFarPiece", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.pair(s.box(0.5f, 0.5f, 0.5f), s.sphere(0.5f), 6), ta = S::at(0, 0, 0);
       // The sphere piece spans x 2.5 to 3.5 and this box starts at 3.2; the other piece is far
       // off at x = -3.
       b = s.box(1, 1, 1), tb = S::at(4.2f, 0, 0);
     }},
    {"CompoundWithItsPiecesEitherSide", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.pair(s.box(0.5f, 0.5f, 0.5f), s.box(0.5f, 0.5f, 0.5f), 6), ta = S::at(0, 0, 0);
       // The box lies within the compound's overall bounds but ends at x = 1, while the pieces
       // start at 2.5. Bounds alone would answer wrongly.
       b = s.box(1, 1, 1), tb = S::at(0, 0, 0);
     }},
    {"CompoundOnAMeshFloor", true,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       a = s.pair(s.box(0.5f, 0.5f, 0.5f), s.box(0.5f, 0.5f, 0.5f), 4), ta = S::at(1, 0.45f, 1, 20);
       b = s.floor(10), tb = S::at(0, 0, 0);
     }},
    {"TwoMeshesThroughEachOther", false,
     [](S& s, auto*& a, auto& ta, auto*& b, auto& tb) {
       // The surfaces do cross, but Bullet makes no contacts between two triangle meshes, and
       // shapesOverlap must give the same answer.
       a = s.floor(5), ta = S::at(0, 0, 0), b = s.floor(5), tb = S::at(0, 0, 0, 0, 30);
     }},
};

INSTANTIATE_TEST_SUITE_P(Shapes, TriggerOverlapTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cone's trigger after the cone was knocked loose: kinematic, sunk 20 cm into a mesh road.
TEST(TriggerOnAMeshRoad, SunkTriggerEntersOnceStaysAndExitsWhenLifted) {
  World world;
  world.setGravity({0, 0, 0});
  BodyDesc road;
  road.shapes.push_back(Shape::mesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 1, 2, 0, 2, 3}));
  const BodyId roadId = world.createBody(road);
  const BodyId trigger = addBox(world, {0, 0.5f, 0}, {0.8f, 0.7f, 0.8f}, MotionType::Kinematic, 0, true);
  Recorder rec;
  rec.step(world, 10);
  world.moveKinematic(trigger, {0, 1.5f, 0}, glm::quat(1, 0, 0, 0));
  rec.step(world, 5);
  // The first ten steps give one Enter and nine Stays. Lifting puts the trigger's underside at 1.5
  // - 0.7 = 0.8, so the next step gives the Exit and the last four add nothing.
  EXPECT_EQ(rec.triggerPhases(trigger, roadId), overlap(9, true));
  EXPECT_TRUE(rec.contactPhases(roadId, trigger).empty());
}

}  // namespace
}  // namespace bd::phys::test
