// SPDX-License-Identifier: Apache-2.0
// Ray casts, sphere overlaps and explosion forces.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/physics/ray_cast.h"
#include "world_fixture.h"

namespace bd::phys::test {
namespace {

// A layer-12 floor with its top at y = 0 above a layer-0 floor with its top at y = -5.
class TwoFloors : public ::testing::Test {
 protected:
  void SetUp() override {
    upper = addFloor(world, 0.0f, 12);
    lower = addFloor(world, -5.0f, 0);
  }
  World world;
  BodyId upper = kNoBody;
  BodyId lower = kNoBody;
};

struct MaskCase {
  const char* name;
  LayerMask mask;
  float maxDistance;
  int expected;  // 12: the upper floor, 0: the lower floor, -1: nothing
  float distance;
};

class RayMasks : public TwoFloors, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, HitTheFirstFloorOnAMaskedLayer) {
  const MaskCase& c = GetParam();
  // The direction has length 2, yet the expected distances are 10 and 15 world units: raycast has
  // to normalise it, or the upper floor would come back as 5.
  auto hit = world.raycast({3, 10, -2}, {0, -2, 0}, c.maxDistance, c.mask);
  if (c.expected < 0) {
    EXPECT_FALSE(hit.has_value());
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, c.expected == 12 ? upper : lower);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit->point.y, 10.0f - c.distance, 1e-4f);
  EXPECT_NEAR(hit->point.x, 3.0f, 1e-4f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
}

// The two layer-0 lengths bracket the lower floor at 15: a ray of 12 ends at y = -2, below the
// upper floor that the mask hides, and one of 15.01 ends just past y = -5. 1e30 is finite but its
// square overflows a float, and the hit must still come out at 10.
INSTANTIATE_TEST_SUITE_P(
    All, RayMasks,
    ::testing::Values(MaskCase{"Everything", kAllLayers, kInfinity, 12, 10},
                      MaskCase{"Layer12", layerBit(12), kInfinity, 12, 10},
                      MaskCase{"Layer0SeesThroughLayer12", layerBit(0), kInfinity, 0, 15},
                      MaskCase{"BothLayers", layerBit(0) | layerBit(12), kInfinity, 12, 10},
                      MaskCase{"OtherLayer", layerBit(3), kInfinity, -1, 0},
                      MaskCase{"NoLayer", 0, kInfinity, -1, 0},
                      MaskCase{"TooShort", layerBit(0), 12.0f, -1, 0},
                      MaskCase{"JustLongEnough", layerBit(0), 15.01f, 0, 15},
                      MaskCase{"HugeFiniteLength", kAllLayers, 1e30f, 12, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoFloors, BadRaysHitNothing) {
  // A downward ray from (0, 10, 0) would hit the upper floor, so each empty result down to the NaN
  // origin comes from the one bad argument in its line.
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 0, 0}).has_value());
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}, 0.0f).has_value());
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}, -1.0f).has_value());
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, -1, 0}, std::nanf("")).has_value());
  EXPECT_FALSE(world.raycast({0, std::nanf(""), 0}, {0, -1, 0}).has_value());
  EXPECT_FALSE(world.raycast({0, 10, 0}, {0, 1, 0}).has_value());  // pointing away
}

TEST_F(TwoFloors, TriggersAndTheIgnoredBodyAreSkippedOnRequest) {
  BodyId trigger = addBox(world, {0, 5, 0}, {1, 1, 1}, MotionType::Static, 0, true);
  auto withTriggers = world.raycast({0, 10, 0}, {0, -1, 0}, kInfinity, kAllLayers, true);
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->body, trigger);
  EXPECT_NEAR(withTriggers->distance, 4.0f, 1e-4f);
  auto without = world.raycast({0, 10, 0}, {0, -1, 0}, kInfinity, kAllLayers, false);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->body, upper);
  auto ignoring = world.raycast({0, 10, 0}, {0, -1, 0}, kInfinity, kAllLayers, false, upper);
  ASSERT_TRUE(ignoring);
  EXPECT_EQ(ignoring->body, lower);
}

TEST_F(TwoFloors, ARayStartingInsideABoxHitsWhatLiesBeyond) {
  // The block spans y = 2 to 4 and the first ray starts at its centre, so the distance of 3 runs
  // to the floor at y = 0 and not to the block's own bottom face, 1 unit away. The second ray
  // starts outside and does stop at the block.
  BodyId block = addBox(world, {0, 3, 0}, {1, 1, 1}, MotionType::Static);
  auto hit = world.raycast({0, 3, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, upper);
  EXPECT_NEAR(hit->distance, 3.0f, 1e-4f);
  auto fromAbove = world.raycast({0, 6, 0}, {0, -1, 0});
  ASSERT_TRUE(fromAbove);
  EXPECT_EQ(fromAbove->body, block);
}

// A level's ground is one big box: wheel rays and the ground probe need millimetres on it anywhere.
TEST(RayPrecision, ExactOnAFourKilometreGroundBox) {
  World world;
  // The top face is at y = 0. Rays start 1.3 above it and are 1.5 long, so a face found more than
  // 0.2 too low would lose the hit altogether.
  addBox(world, {0, -1, 0}, {2000, 1, 2000}, MotionType::Static);
  for (int i = 0; i < 50; ++i) {
    glm::vec3 origin(std::fmod(i * 73.3f, 3800.0f) - 1900.0f, 1.3f, std::fmod(i * 131.7f, 3800.0f) - 1900.0f);
    auto hit = world.raycast(origin, {0, -1, 0}, 1.5f);
    ASSERT_TRUE(hit) << i;
    EXPECT_NEAR(hit->distance, 1.3f, 1e-3f) << origin.x << ", " << origin.z;
  }
}

struct ShapeCase {
  const char* name;
  Shape shape;
  glm::quat rotation;
  float distance;  // from (0, 10, 0) straight down
  glm::vec3 normal;
};

class RayShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RayShapes, EntryDistanceAndNormal) {
  World world;
  BodyDesc d;
  d.shapes.push_back(GetParam().shape);
  d.rotation = GetParam().rotation;
  BodyId id = world.createBody(d);
  ASSERT_NE(id, kNoBody);
  auto hit = world.raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, GetParam().distance, 1e-3f);
  EXPECT_NEAR(glm::dot(hit->normal, GetParam().normal), 1.0f, 1e-3f);
}

const glm::quat kTilt = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
const glm::quat kTilt30 = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));

// Box sizes are half extents and a capsule's height includes its caps: 10 - 2 = 8 for the box, 10
// - 3 / 2 = 8.5 for the upright capsule, and 10 - 0.5 = 9.5 once two 45 degree turns lay it on its
// side. The two mesh cases differ only in vertex order, so a triangle is hit from both sides and
// its normal is turned towards the ray's origin.
INSTANTIATE_TEST_SUITE_P(
    All, RayShapes,
    ::testing::Values(
        ShapeCase{"Box", Shape::box({1, 2, 1}), glm::quat(1, 0, 0, 0), 8, {0, 1, 0}},
        // The ray meets the tilted top face at y = 1 / cos 30.
        ShapeCase{"TiltedBox", Shape::box({1, 1, 1}), kTilt30, 10.0f - 1.0f / std::cos(glm::radians(30.0f)),
                  {-0.5f, std::cos(glm::radians(30.0f)), 0}},
        ShapeCase{"OffsetBox", Shape::box({1, 1, 1}, {0, 3, 0}), glm::quat(1, 0, 0, 0), 6, {0, 1, 0}},
        ShapeCase{"Sphere", Shape::sphere(1.5f), glm::quat(1, 0, 0, 0), 8.5f, {0, 1, 0}},
        ShapeCase{"Capsule", Shape::capsule(0.5f, 3.0f), glm::quat(1, 0, 0, 0), 8.5f, {0, 1, 0}},
        ShapeCase{"CapsuleOnItsSide", Shape::capsule(0.5f, 3.0f), kTilt * kTilt, 9.5f, {0, 1, 0}},
        ShapeCase{"MeshTriangle",
                  Shape::mesh({{-5, 2, -5}, {5, 2, -5}, {0, 2, 5}}, {0, 1, 2}), glm::quat(1, 0, 0, 0), 8,
                  {0, 1, 0}},
        ShapeCase{"MeshBackFace",
                  Shape::mesh({{-5, 2, -5}, {0, 2, 5}, {5, 2, -5}}, {0, 1, 2}), glm::quat(1, 0, 0, 0), 8,
                  {0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class SphereOverlap : public ::testing::Test {
 protected:
  // The order of creation matters: the expected lists below name the bodies in that order, which
  // is also that of their ids. The trigger encloses the centre, and the top of other is at y =
  // -0.7.
  void SetUp() override {
    world.setGravity({0, 0, 0});
    near = addSphere(world, {1.5f, 0, 0}, 1.0f, MotionType::Dynamic);        // surface 0.5 from centre
    far = addSphere(world, {5, 0, 0}, 1.0f, MotionType::Dynamic);            // surface 4 from centre
    wall = addBox(world, {0, 0, -2.5f}, {2, 2, 0.5f}, MotionType::Static);  // face 2 from centre
    trigger = addBox(world, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 4, true);
    other = addBox(world, {0, -1.2f, 0}, {1, 0.5f, 1}, MotionType::Static, 6);
  }
  World world;
  BodyId near = kNoBody, far = kNoBody, wall = kNoBody, trigger = kNoBody, other = kNoBody;
};

TEST_F(SphereOverlap, FindsTouchingBodiesInIdOrder) {
  // Radius 1 reaches trigger, near at 0.5 and other at 0.7. Then 2.1 adds wall and 4.1 adds far,
  // which comes second for its id although it is the most distant.
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1.0f), (std::vector<BodyId>{near, trigger, other}));
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 2.1f), (std::vector<BodyId>{near, wall, trigger, other}));
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 4.1f), (std::vector<BodyId>{near, far, wall, trigger, other}));
}

TEST_F(SphereOverlap, HonoursLayerMaskTriggersAndEnabled) {
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1.0f, kAllLayers, false), (std::vector<BodyId>{near, other}));
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1.0f, ~layerBit(6)), (std::vector<BodyId>{near, trigger}));
  world.setEnabled(near, false);
  EXPECT_EQ(world.overlapSphere({0, 0, 0}, 1.0f, layerBit(0)), std::vector<BodyId>{});
  // The ids put in beforehand show that the overload with an output vector empties it even when
  // the radius is negative and there is nothing to find.
  std::vector<BodyId> reused{99, 98};
  world.overlapSphere({0, 0, 0}, -1.0f, kAllLayers, true, reused);
  EXPECT_TRUE(reused.empty());
}

struct BlastCase {
  const char* name;
  float distance;   // of the box's centre from the blast centre, along +X
  float upwards;    // the upwards modifier
};

class Explosion : public ::testing::TestWithParam<BlastCase> {};

constexpr float kForce = 1000.0f;
constexpr float kRadius = 5.0f;
constexpr float kMass = 5.0f;

// The falloff uses the distance to the box's centre alone; upwards only bends the direction and
// neither strengthens the push nor extends the radius. For distance 2, upwards 3 and dt = 0.02 the
// force is 1000 * (1 - 2 / 5) = 600, the speed 600 * 0.02 / 5 = 2.4, and the velocity about (1.33,
// 2.0, 0). A case with distance and upwards both 0 would have no direction to normalise.
glm::vec3 expectedVelocityChange(const BlastCase& c, float dt) {
  if (c.distance >= kRadius) return glm::vec3(0.0f);
  glm::vec3 dir = glm::normalize(glm::vec3(c.distance, c.upwards, 0));
  return dir * (kForce * (1.0f - c.distance / kRadius) * dt / kMass);
}

TEST_P(Explosion, ForceActsForOneStepWithLinearFalloff) {
  World world;
  world.setGravity({0, 0, 0});
  BodyId box = addBox(world, {GetParam().distance, 0, 0}, {0.2f, 0.2f, 0.2f}, MotionType::Dynamic, 0, false, kMass);
  world.addExplosionForce(box, kForce, {0, 0, 0}, kRadius, GetParam().upwards);
  world.step(kStep);
  glm::vec3 v = world.linearVelocity(box);
  glm::vec3 want = expectedVelocityChange(GetParam(), kStep);
  EXPECT_NEAR(v.x, want.x, 1e-4f);
  EXPECT_NEAR(v.y, want.y, 1e-4f);
  EXPECT_NEAR(v.z, 0.0f, 1e-6f);
  world.step(kStep);  // the force is gone after its step
  EXPECT_NEAR(glm::length(world.linearVelocity(box) - v), 0.0f, 1e-6f);
}

TEST_P(Explosion, ImpulseActsAtOnce) {
  World world;
  world.setGravity({0, 0, 0});
  BodyId box = addBox(world, {GetParam().distance, 0, 0}, {0.2f, 0.2f, 0.2f}, MotionType::Dynamic, 0, false, kMass);
  // Scaling the force by kStep gives the same momentum as one step of it, so the expected value is
  // shared; the velocity is read with no step in between.
  world.addExplosionImpulse(box, kForce * kStep, {0, 0, 0}, kRadius, GetParam().upwards);
  glm::vec3 want = expectedVelocityChange(GetParam(), kStep);
  EXPECT_NEAR(glm::length(world.linearVelocity(box) - want), 0.0f, 1e-4f);
}

// At 5.0 the box's near face is at 4.8, inside the radius, yet no push is expected because the
// centre decides. At 4.9 a fiftieth of the full force remains.
INSTANTIATE_TEST_SUITE_P(All, Explosion,
                         ::testing::Values(BlastCase{"Close", 1.0f, 0.0f}, BlastCase{"Halfway", 2.5f, 0.0f},
                                           BlastCase{"Edge", 4.9f, 0.0f}, BlastCase{"AtRadius", 5.0f, 0.0f},
                                           BlastCase{"Beyond", 7.0f, 0.0f}, BlastCase{"Lifted", 2.0f, 3.0f},
                                           BlastCase{"LiftedBeyond", 6.0f, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExplosionTargets, OnlyDynamicBodiesMove) {
  World world;
  world.setGravity({0, 0, 0});
  BodyId still = addBox(world, {1, 0, 0}, {0.2f, 0.2f, 0.2f}, MotionType::Static);
  BodyId carried = addBox(world, {-1, 0, 0}, {0.2f, 0.2f, 0.2f}, MotionType::Kinematic);
  world.addExplosionForce(still, kForce, {0, 0, 0}, kRadius, 0);
  world.addExplosionForce(carried, kForce, {0, 0, 0}, kRadius, 0);
  world.addExplosionForce(999, kForce, {0, 0, 0}, kRadius, 0);
  world.step(kStep);
  EXPECT_EQ(world.position(still), glm::vec3(1, 0, 0));
  EXPECT_EQ(world.position(carried), glm::vec3(-1, 0, 0));
}

// The closest hit along a ray, worked out the slow way: every body of the world tested in turn.
std::optional<std::pair<BodyId, float>> closestByHand(World& world, const glm::vec3& from, const glm::vec3& to) {
  std::optional<std::pair<BodyId, float>> best;
  for (BodyId id : world.bodies()) {
    btScalar t;
    btVector3 n;
    if (!rayVsBody(*world.impl().find(id), toBt(from), toBt(to), t, n)) continue;
    // t is a fraction of the whole ray, not a length. A tie goes to the lower id, so the order in
    // which bodies() lists them does not matter: with body 7 as best at 0.5, body 3 at 0.5
    // replaces it.
    if (!best || float(t) < best->second || (float(t) == best->second && id < best->first)) best = {{id, float(t)}};
  }
  return best;
}

// A heap of planks, tilted so that their bounds reach far beyond their faces, crates, balls and a
// cross of two meshes: whatever bounds a ray enters first, the answer is the surface it meets
// first, and at equal distances the lower id.
TEST(RayThroughAHeap, HitsWhatTheRayMeetsFirstWhateverBoundsItEntersFirst) {
  World world;
  addFloor(world, 0.0f);
  // This world is never stepped, so the bodies stay as placed even where they overlap.
  for (int i = 0; i < 60; ++i) {
    const float x = std::fmod(float(i) * 1.37f, 6.0f) - 3.0f, z = std::fmod(float(i) * 2.11f, 6.0f) - 3.0f;
    const glm::vec3 at(x, 0.6f + 0.45f * float(i), z);
    BodyDesc d;
    d.position = at;
    d.rotation = glm::angleAxis(glm::radians(float(i * 37 % 80) - 40.0f), glm::normalize(glm::vec3(1, 0.3f * float(i % 3), 0.5f)));
    if (i % 3 == 0) d.shapes.push_back(Shape::box({4.0f, 0.1f, 0.4f}));  // a plank
    else if (i % 3 == 1) d.shapes.push_back(Shape::box({0.5f, 0.5f, 0.5f}));
    else d.shapes.push_back(Shape::sphere(0.4f));
    world.createBody(d);
  }
  const std::vector<glm::vec3> quad = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // The two quads share their position and tilt by opposite angles, so their bounds are the same
  // while their surfaces differ: which one a ray meets first depends on its side of the line they
  // cross in.
  for (float angle : {30.0f, -30.0f}) {
    BodyDesc d;
    d.position = {0, 12, 0};
    d.rotation = glm::angleAxis(glm::radians(angle), glm::vec3(1, 0, 0));
    d.shapes.push_back(Shape::mesh(quad, {0, 1, 2, 0, 2, 3}));
    world.createBody(d);
  }
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    // Rays start above the heap, whose last centre is at y = 27.15. The slant is at most 0.3 along
    // x and z, so 60 units go down by at least 55 and pass the floor at y = 0.
    const glm::vec3 from(std::fmod(float(i) * 0.731f, 8.0f) - 4.0f, 40.0f, std::fmod(float(i) * 1.913f, 8.0f) - 4.0f);
    const glm::vec3 dir = glm::normalize(glm::vec3(std::sin(float(i)) * 0.3f, -1.0f, std::cos(float(i) * 0.7f) * 0.3f));
    const float length = 60.0f;
    const auto expected = closestByHand(world, from, from + dir * length);
    const auto hit = world.raycast(from, dir, length);
    ASSERT_EQ(hit.has_value(), expected.has_value()) << i;
    if (!hit) continue;
    ++hits;
    EXPECT_EQ(hit->body, expected->first) << i;
    EXPECT_NEAR(hit->distance, expected->second * length, 1e-4f) << i;
  }
  // Guards against an empty agreement: if both methods found nothing, the comparisons above would
  // still hold.
  EXPECT_GT(hits, 300);
  // Two boxes sharing a top face: the lower id, whichever the broadphase gives first.
  World twins;
  // The tops are at y = 2 and overlap from x = -0.5 to 1, so the ray at x = 0.7 meets both at
  // distance 3.
  const BodyId first = addBox(twins, {0, 1, 0}, {1, 1, 1}, MotionType::Static);
  addBox(twins, {0.5f, 1, 0}, {1, 1, 1}, MotionType::Static);
  const auto hit = twins.raycast({0.7f, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->body, first);
}

}  // namespace
}  // namespace bd::phys::test
