// SPDX-License-Identifier: Apache-2.0
// Generated meshes: consistent data, faces wound outwards with matching normals, uvs in range,
// and the sizes asked for.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>

#include "platform/core/log.h"
#include "platform/render/mesh_builder.h"

namespace bd {
namespace {

struct Bounds {
  glm::vec3 lo{1e9f}, hi{-1e9f};
};

Bounds bounds(const MeshData& m) {
  Bounds b;
  for (auto p : m.positions) {
    b.lo = glm::min(b.lo, p);
    b.hi = glm::max(b.hi, p);
  }
  return b;
}

void expectNear(glm::vec3 a, glm::vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

struct ShapeCase {
  const char* name;
  std::function<MeshData()> make;
  glm::vec3 lo, hi;
  bool flatFaces;  // every vertex normal equals its face normal
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsConsistentAndWoundOutwards) {
  const auto& c = GetParam();
  const MeshData m = c.make();
  ASSERT_TRUE(m.valid());
  ASSERT_GT(m.triangleCount(), 0u);
  const Bounds b = bounds(m);
  expectNear(b.lo, c.lo);
  expectNear(b.hi, c.hi);
  for (auto n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
  for (auto t : m.uvs) {
    EXPECT_GE(t.x, -1e-5f);
    EXPECT_LE(t.x, 1 + 1e-5f);
    EXPECT_GE(t.y, -1e-5f);
    EXPECT_LE(t.y, 1 + 1e-5f);
  }
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    const auto a = m.indices[i], bb = m.indices[i + 1], cc = m.indices[i + 2];
    const glm::vec3 face = glm::cross(m.positions[bb] - m.positions[a], m.positions[cc] - m.positions[a]);
    ASSERT_GT(glm::length(face), 1e-8f) << c.name << ": degenerate triangle " << i / 3;
    const glm::vec3 fn = glm::normalize(face);
    for (auto v : {a, bb, cc}) {
      // The winding agrees with the stored normals, so front faces are the outside.
      EXPECT_GT(glm::dot(fn, m.normals[v]), c.flatFaces ? 0.999f : 0.5f) << c.name << " triangle " << i / 3;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"box", [] { return mesh::box({2, 4, 6}); }, {-1, -2, -3}, {1, 2, 3}, true},
        ShapeCase{"wedge", [] { return mesh::wedge({2, 1, 4}); }, {-1, 0, -2}, {1, 1, 2}, true},
        ShapeCase{"cylinder", [] { return mesh::cylinder(0.5f, 2, 32); }, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, false},
        ShapeCase{"sphere", [] { return mesh::sphere(1.5f, 24, 16); }, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}, false},
        ShapeCase{"plane", [] { return mesh::plane(10, 20, 1); }, {-5, 0, -10}, {5, 0, 10}, true},
        ShapeCase{"stairs", [] { return mesh::stairs(5, 0.2f, 0.3f, 2); }, {-1, 0, 0}, {1, 1.0f, 1.5f}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Outward winding on closed convex shapes: every face's normal points away from the centre.
TEST(MeshBuilder, ConvexShapesFaceAwayFromTheirCentre) {
  for (const MeshData& m : {mesh::box({1, 2, 3}), mesh::sphere(1, 16, 8), mesh::cylinder(1, 1, 12)}) {
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
      const glm::vec3 mid = (a + b + c) / 3.0f;
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mid), 0.0f);
    }
  }
}

TEST(MeshBuilder, WedgeSlopeFacesUpAndTowardsTheLowEnd) {
  const MeshData m = mesh::wedge({2, 1, 4});
  bool found = false;
  for (auto n : m.normals) {
    if (n.y > 0.1f && n.y < 0.99f) {
      EXPECT_LT(n.z, 0.0f);  // low end at -z
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(MeshBuilder, BoxFaceUvsRunRightAndUpSeenFromOutside) {
  const MeshData m = mesh::box({2, 2, 2});
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    if (m.normals[i] == glm::vec3(0, 0, -1)) {
      // Seen from -z (a camera looking along +z), +x is to the right and +y up.
      EXPECT_FLOAT_EQ(m.uvs[i].x, m.positions[i].x > 0 ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(m.uvs[i].y, m.positions[i].y > 0 ? 1.0f : 0.0f);
    }
    if (m.normals[i] == glm::vec3(0, 0, 1)) {
      // Seen from +z, +x is to the left.
      EXPECT_FLOAT_EQ(m.uvs[i].x, m.positions[i].x < 0 ? 1.0f : 0.0f);
    }
  }
}

TEST(MeshBuilder, StairsClimbStepByStep) {
  const MeshData m = mesh::stairs(4, 0.25f, 0.5f, 3);
  // The top of step k (0-based) is at height (k + 1) * 0.25 over z in [k * 0.5, (k + 1) * 0.5].
  for (int k = 0; k < 4; ++k) {
    bool top = false;
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
      const auto& p = m.positions[i];
      if (m.normals[i].y > 0.99f && std::abs(p.y - (k + 1) * 0.25f) < 1e-5f &&
          std::abs(p.z - (k + 1) * 0.5f) < 1e-5f) {
        top = true;
      }
    }
    EXPECT_TRUE(top) << "step " << k;
  }
  EXPECT_EQ(mesh::stairs(0, 0.2f, 0.3f, 1).triangleCount(), 0u);
}

TEST(MeshBuilder, FromDataComputesMissingNormalsAndUvs) {
  // A quad in the xz plane wound so its face points up.
  const MeshData m = mesh::fromData({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {}, {}, {0, 1, 2, 0, 2, 3});
  ASSERT_TRUE(m.valid());
  for (auto n : m.normals) expectNear(n, {0, 1, 0});
  for (auto t : m.uvs) EXPECT_EQ(t, glm::vec2(0));
}

TEST(MeshBuilder, FromDataKeepsGivenNormalsNormalised) {
  const MeshData m = mesh::fromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 5}, {0, 0, 2}, {0, 0, 1}},
                                    {{0, 0}, {1, 0}, {0, 1}}, {});
  ASSERT_TRUE(m.valid());
  EXPECT_EQ(m.indices.size(), 3u);  // no indices: the vertices in order
  for (auto n : m.normals) expectNear(n, {0, 0, 1});
}

TEST(MeshBuilder, FromDataThatDoesNotFitIsEmptyAndLogged) {
  log::setEcho(false);
  struct Bad {
    const char* what;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
  };
  const std::vector<glm::vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const Bad& bad : {Bad{"index out of range", {}, {}, {0, 1, 3}},
                         Bad{"index count not a multiple of 3", {}, {}, {0, 1}},
                         Bad{"too few normals", {{0, 0, 1}}, {}, {}},
                         Bad{"too many uvs", {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {}}}) {
    log::clearMemory();
    const MeshData m = mesh::fromData(positions, bad.normals, bad.uvs, bad.indices);
    EXPECT_TRUE(m.positions.empty()) << bad.what;
    EXPECT_TRUE(log::contains("mesh data does not fit together")) << bad.what;
  }
}

}  // namespace
}  // namespace bd
