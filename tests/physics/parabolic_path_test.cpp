// SPDX-License-Identifier: Apache-2.0
// The flight arc: through every point, smooth at the joins, timed by length and speed, and quiet
// on degenerate input.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/path/parabolic_path.h"

namespace bd::path {
namespace {

// Samples flight paths from the outside and holds the answers against each other and against
// independent figures: chords added up, a parabola in closed form, and a straight flight worked
// out by hand. A path is built from points and a speed, and then only asked for positions,
// tangents, times and lengths. Most of the general tests share one uneven jump and one speed.
// Input that gives no flight goes through a table of its own, where each row must end in the same
// resting state: no segments, zero duration, and one fixed position whatever the time.
bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Length of the flown curve measured independently: many small chords between evaluated positions.
float polylineLength(const ParabolicPath& p, int samples = 20000) {
  float sum = 0;
  glm::vec3 last = p.position(0);
  for (int i = 1; i <= samples; ++i) {
    // The time is worked out from i on each pass rather than by adding a step, so rounding does
    // not pile up and the last sample falls on the end. A chord is never longer than its arc, so
    // the sum comes close to the true length from below.
    glm::vec3 next = p.position(p.duration() * float(i) / float(samples));
    sum += glm::length(next - last);
    last = next;
  }
  return sum;
}

// A jump: take-off, apex and landing, not evenly spaced, not in one vertical plane.
const std::vector<glm::vec3> kJump{{0, 0, 0}, {3, 6, 14}, {5, 1, 30}};
constexpr float kSpeed = 12.0f;

TEST(ParabolicPath, PassesThroughEveryPointAtItsTime) {
  ParabolicPath path(kJump, kSpeed);
  ASSERT_FALSE(path.empty());
  ASSERT_EQ(path.segmentCount(), 2u);
  for (std::size_t i = 0; i < kJump.size(); ++i) {
    glm::vec3 at = path.position(path.timeAtPoint(i));
    EXPECT_NEAR(glm::length(at - kJump[i]), 0.0f, 1e-4f) << "point " << i;
  }
  // The ends are compared exactly, while the points above have a tolerance: a flight must start
  // and land on the given points without rounding drift.
  EXPECT_EQ(path.position(0), kJump.front());
  EXPECT_EQ(path.position(path.duration()), kJump.back());
}

TEST(ParabolicPath, TangentIsContinuousAtTheJoinAndFollowsTheMotion) {
  ParabolicPath path(kJump, kSpeed);
  float join = path.timeAtPoint(1);
  for (float eps : {1e-2f, 1e-3f}) {
    glm::vec3 before = path.tangent(join - eps), after = path.tangent(join + eps);
    // The allowance shrinks with eps: the dot product must exceed 0.9 at 0.01 s and 0.99 at 0.001
    // s. A curve that bends smoothly keeps up, whereas a kink would leave the same gap however
    // close the two samples are.
    EXPECT_GT(glm::dot(before, after), 1.0f - 10.0f * eps) << eps;
  }
  // The tangent is the unit direction of travel everywhere.
  for (float t = 0.05f; t < path.duration(); t += 0.1f) {
    glm::vec3 tan = path.tangent(t);
    EXPECT_NEAR(glm::length(tan), 1.0f, 1e-5f);
    // A difference taken across t, 1 ms to each side; starting at 0.05 keeps the earlier sample
    // inside the flight.
    glm::vec3 step = path.position(t + 1e-3f) - path.position(t - 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(step), tan), 0.999f) << t;
  }
}

TEST(ParabolicPath, DurationIsLengthOverSpeedAndSpeedIsConstant) {
  ParabolicPath path(kJump, kSpeed);
  float measured = polylineLength(path);
  EXPECT_NEAR(path.length(), measured, 1e-3f * measured);
  EXPECT_NEAR(path.duration(), path.length() / kSpeed, 1e-6f);
  EXPECT_NEAR(path.segmentDuration(0) + path.segmentDuration(1), path.duration(), 1e-5f);
  EXPECT_NEAR(path.segmentDuration(0), path.segmentLength(0) / kSpeed, 1e-6f);
  // A curve through the points cannot be shorter than the straight lines between them, here about
  // 15.52 + 16.88 = 32.41, or some 2.7 s at this speed.
  EXPECT_GT(path.length(), glm::length(kJump[1] - kJump[0]) + glm::length(kJump[2] - kJump[1]) - 1e-3f);
  // Equal times cover equal distances.
  const int n = 200;
  float dt = path.duration() / n;
  for (int i = 0; i < n; ++i) {
    float d = glm::length(path.position(dt * float(i + 1)) - path.position(dt * float(i)));
    // Each of the 200 steps must be within 1 % of the mean. Stepping evenly through a raw curve
    // parameter would give uneven distances and fail here, even with the right total.
    EXPECT_NEAR(d, kSpeed * dt, 0.01f * kSpeed * dt) << i;
  }
}

TEST(ParabolicPath, ThreePointsOfAThrowGiveBackTheParabola) {
  ParabolicPath path({{-4, 0, 0}, {0, 8, 0}, {4, 0, 0}}, 10.0f);
  for (int i = 0; i <= 50; ++i) {
    glm::vec3 p = path.position(path.duration() * float(i) / 50.0f);
    // The parabola through the three points is y = 8 - x * x / 2: 8 at x = 0, and 8 - 16 / 2 = 0
    // at x = 4 and x = -4.
    EXPECT_NEAR(p.y, 8.0f - 0.5f * p.x * p.x, 2e-3f) << p.x;
    EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  }
  // The middle point is the apex, so the flight is level there and heads along +x.
  EXPECT_NEAR(glm::dot(path.tangent(path.timeAtPoint(1)), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
}

TEST(ParabolicPath, TwoPointsMakeAStraightFlight) {
  ParabolicPath path({{0, 0, 0}, {0, 3, 4}}, 5.0f);
  // The distance is sqrt(9 + 16) = 5, which takes 1 s at speed 5. Half of that reaches the
  // midpoint, and the direction is (0, 3, 4) / 5 = (0, 0.6, 0.8).
  EXPECT_NEAR(path.duration(), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::length(path.position(0.5f) - glm::vec3(0, 1.5f, 2)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(path.tangent(0.3f) - glm::vec3(0, 0.6f, 0.8f)), 0.0f, 1e-5f);
}

TEST(ParabolicPath, TimesOutsideTheFlightAreClamped) {
  ParabolicPath path(kJump, kSpeed);
  EXPECT_EQ(path.position(-3), kJump.front());
  // NaN compares false with everything, so an ordinary clamp may let it through; the path has to
  // take it as the start.
  EXPECT_EQ(path.position(std::nanf("")), kJump.front());
  EXPECT_EQ(path.position(path.duration() + 10), kJump.back());
  EXPECT_TRUE(finite(path.tangent(std::nanf(""))));
}

TEST(ParabolicPath, RepeatedPointsAreMerged) {
  ParabolicPath merged({{0, 0, 0}, {0, 0, 0}, {3, 6, 14}, {3, 6, 14}, {5, 1, 30}}, kSpeed);
  ParabolicPath plain(kJump, kSpeed);
  // Two of the five points repeat their neighbour. Kept, each would make a segment of no length,
  // which has no direction.
  EXPECT_EQ(merged.points().size(), 3u);
  EXPECT_FLOAT_EQ(merged.duration(), plain.duration());
  EXPECT_EQ(merged.position(1.0f), plain.position(1.0f));
}

struct Degenerate {
  const char* name;
  std::vector<glm::vec3> points;
  float speed;
  // The position expected at every time asked for.
  glm::vec3 stays;
};

class DegeneratePath : public ::testing::TestWithParam<Degenerate> {};

TEST_P(DegeneratePath, ZeroDurationAtTheFirstPoint) {
  const Degenerate& c = GetParam();
  ParabolicPath path(c.points, c.speed);
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(path.duration(), 0.0f);
  EXPECT_EQ(path.length(), 0.0f);
  EXPECT_EQ(path.segmentCount(), 0u);
  for (float t : {0.0f, 0.5f, -1.0f, 100.0f, std::nanf("")}) {
    EXPECT_EQ(path.position(t), c.stays) << t;
    // Without motion there is still a unit vector to steer by, rather than zero or NaN.
    EXPECT_EQ(path.tangent(t), glm::vec3(0, 0, 1)) << t;
  }
  // Index 3 lies past the longest list in the table, and segment 0 does not exist either; both
  // must give 0 instead of reading out of bounds.
  EXPECT_EQ(path.timeAtPoint(3), 0.0f);
  EXPECT_EQ(path.segmentDuration(0), 0.0f);
}

const float kNaN = std::nanf("");
const float kInf = std::numeric_limits<float>::infinity();
const glm::vec3 kA{1, 2, 3};
const glm::vec3 kB{4, 2, 3};

// One bad value grounds the whole flight: a NaN between two good points is not skipped, and the
// path rests at the first point. If the first point itself is not finite, it rests at the origin,
// even with good points after it.
INSTANTIATE_TEST_SUITE_P(
    All, DegeneratePath,
    ::testing::Values(Degenerate{"NoPoints", {}, 10, {0, 0, 0}}, Degenerate{"OnePoint", {kA}, 10, kA},
                      Degenerate{"SamePointTwice", {kA, kA, kA}, 10, kA},
                      Degenerate{"ZeroSpeed", {kA, kB}, 0, kA}, Degenerate{"NegativeSpeed", {kA, kB}, -3, kA},
                      Degenerate{"NaNSpeed", {kA, kB}, kNaN, kA}, Degenerate{"InfiniteSpeed", {kA, kB}, kInf, kA},
                      Degenerate{"NaNPoint", {kA, {kNaN, 0, 0}, kB}, 10, kA},
                      Degenerate{"NaNFirstPoint", {{0, kNaN, 0}, kA, kB}, 10, {0, 0, 0}},
                      Degenerate{"InfinitePoint", {kA, {0, kInf, 0}}, 10, kA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParabolicPath, DefaultPathIsAtTheOrigin) {
  ParabolicPath path;
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(path.position(1), glm::vec3(0.0f));
}

}  // namespace
}  // namespace bd::path
