// SPDX-License-Identifier: Apache-2.0
#include "platform/render/mesh_builder.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace bd {

bool MeshData::valid() const {
  if (normals.size() != positions.size() || uvs.size() != positions.size()) return false;
  if (indices.size() % 3 != 0) return false;
  return std::all_of(indices.begin(), indices.end(),
                     [&](std::uint32_t i) { return i < positions.size(); });
}

namespace mesh {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a flat quad with outward normal n. `right` and `up` span it as seen from outside
// (right = n x up), each the full edge vector; `origin` is the bottom-left corner.
void addQuad(MeshData& m, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec2 uvScale = {1, 1}) {
  const glm::vec3 n = glm::normalize(glm::cross(up, right));
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  const glm::vec3 corners[4] = {origin, origin + right, origin + right + up, origin + up};
  const glm::vec2 uvs[4] = {{0, 0}, {uvScale.x, 0}, uvScale, {0, uvScale.y}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(n);
    m.uvs.push_back(uvs[i]);
  }
  m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

void addTriangle(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ta, glm::vec2 tb,
                 glm::vec2 tc) {
  const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (auto [p, t] : {std::pair{a, ta}, std::pair{b, tb}, std::pair{c, tc}}) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(t);
  }
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// The six faces of an axis-aligned block between min and max.
void addBlock(MeshData& m, glm::vec3 lo, glm::vec3 hi) {
  const glm::vec3 s = hi - lo;
  const glm::vec3 X(s.x, 0, 0), Y(0, s.y, 0), Z(0, 0, s.z);
  addQuad(m, {lo.x, lo.y, lo.z}, X, Y);                 // -z face, seen from -z: right is +x
  addQuad(m, {hi.x, lo.y, hi.z}, -X, Y);                // +z face: right is -x
  addQuad(m, {hi.x, lo.y, lo.z}, Z, Y);                 // +x face: right is +z
  addQuad(m, {lo.x, lo.y, hi.z}, -Z, Y);                // -x face: right is -z
  addQuad(m, {lo.x, hi.y, lo.z}, X, Z);                 // top: right is +x, up is +z
  addQuad(m, {lo.x, lo.y, hi.z}, X, -Z);                // bottom: right is +x, up is -z
}

}  // namespace

MeshData box(const glm::vec3& size) {
  MeshData m;
  addBlock(m, -size * 0.5f, size * 0.5f);
  return m;
}

MeshData wedge(const glm::vec3& size) {
  MeshData m;
  const float hx = size.x * 0.5f, hz = size.z * 0.5f, h = size.y;
  const glm::vec3 X(size.x, 0, 0);
  // Sloped top from the low front edge (-z) to the high back edge (+z).
  addQuad(m, {-hx, 0, -hz}, X, {0, h, size.z});
  addQuad(m, {hx, 0, hz}, -X, {0, h, 0});      // back wall at +z
  addQuad(m, {-hx, 0, hz}, X, {0, 0, -size.z});  // bottom
  // Side triangles, uvs from their position on the side.
  addTriangle(m, {hx, 0, -hz}, {hx, h, hz}, {hx, 0, hz}, {0, 0}, {1, 1}, {1, 0});
  addTriangle(m, {-hx, 0, hz}, {-hx, h, hz}, {-hx, 0, -hz}, {0, 0}, {0, 1}, {1, 0});
  return m;
}

MeshData cylinder(float radius, float height, int segments) {
  MeshData m;
  segments = std::max(segments, 3);
  const float hy = height * 0.5f;
  // Side: one ring of vertices at the bottom and top, the seam duplicated for the uvs.
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    // Going round clockwise seen from above (towards -x from +z) keeps u running to the right
    // when the side is seen from outside.
    const float a = -u * 2.0f * kPi;
    const glm::vec3 n(std::sin(a), 0, std::cos(a));
    for (int j = 0; j < 2; ++j) {
      m.positions.push_back(n * radius + glm::vec3(0, j == 0 ? -hy : hy, 0));
      m.normals.push_back(n);
      m.uvs.push_back({u, static_cast<float>(j)});
    }
  }
  for (int i = 0; i < segments; ++i) {
    const auto b = static_cast<std::uint32_t>(i * 2);
    m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
  }
  // Caps as fans.
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? -hy : hy;
    const glm::vec3 n(0, cap == 0 ? -1 : 1, 0);
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    m.positions.push_back({0, y, 0});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * kPi;
      const float s = std::sin(a), c = std::cos(a);
      m.positions.push_back({s * radius, y, c * radius});
      m.normals.push_back(n);
      m.uvs.push_back({0.5f + s * 0.5f, 0.5f + c * (cap == 0 ? -0.5f : 0.5f)});
    }
    for (int i = 0; i < segments; ++i) {
      const auto a = centre + 1 + static_cast<std::uint32_t>(i);
      const auto b = centre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
      if (cap == 0) m.indices.insert(m.indices.end(), {centre, b, a});
      else m.indices.insert(m.indices.end(), {centre, a, b});
    }
  }
  return m;
}

MeshData sphere(float radius, int segments, int rings) {
  MeshData m;
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float polar = v * kPi;  // 0 at the bottom pole
    const float y = -std::cos(polar), ring = std::sin(polar);
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = -u * 2.0f * kPi;
      const glm::vec3 n(std::sin(a) * ring, y, std::cos(a) * ring);
      m.positions.push_back(n * radius);
      m.normals.push_back(n);
      m.uvs.push_back({u, v});
    }
  }
  const auto row = static_cast<std::uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i < segments; ++i) {
      const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(i);
      const auto b = a + row;
      if (r != 0) m.indices.insert(m.indices.end(), {a, b, a + 1});
      if (r != rings - 1) m.indices.insert(m.indices.end(), {a + 1, b, b + 1});
    }
  }
  return m;
}

MeshData plane(float sizeX, float sizeZ, float tiles) {
  MeshData m;
  addQuad(m, {-sizeX * 0.5f, 0, -sizeZ * 0.5f}, {sizeX, 0, 0}, {0, 0, sizeZ}, {tiles, tiles});
  return m;
}

MeshData stairs(int steps, float stepHeight, float stepDepth, float width) {
  MeshData m;
  const float hx = width * 0.5f;
  for (int i = 0; i < std::max(steps, 0); ++i) {
    const float z0 = static_cast<float>(i) * stepDepth;
    addBlock(m, {-hx, 0, z0}, {hx, static_cast<float>(i + 1) * stepHeight, z0 + stepDepth});
  }
  return m;
}

MeshData fromData(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                  std::vector<glm::vec2> uvs, std::vector<std::uint32_t> indices) {
  MeshData m;
  m.positions = std::move(positions);
  m.normals = std::move(normals);
  m.uvs = std::move(uvs);
  m.indices = std::move(indices);
  if (m.indices.empty()) {
    for (std::uint32_t i = 0; i < m.positions.size(); ++i) m.indices.push_back(i);
  }
  const std::size_t n = m.positions.size();
  const bool indicesOk = m.indices.size() % 3 == 0 &&
                         std::all_of(m.indices.begin(), m.indices.end(),
                                     [&](std::uint32_t i) { return i < n; });
  if (!indicesOk || (!m.normals.empty() && m.normals.size() != n) ||
      (!m.uvs.empty() && m.uvs.size() != n)) {
    log::warn("mesh data does not fit together; the mesh is left empty");
    return {};
  }
  if (m.uvs.empty()) m.uvs.assign(n, glm::vec2(0));
  if (m.normals.empty()) {
    m.normals.assign(n, glm::vec3(0));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
      // The cross product's length is twice the area: larger faces weigh more.
      const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
      m.normals[a] += face;
      m.normals[b] += face;
      m.normals[c] += face;
    }
    for (auto& v : m.normals) v = glm::length(v) > 1e-12f ? glm::normalize(v) : glm::vec3(0, 1, 0);
  } else {
    for (auto& v : m.normals) v = glm::length(v) > 1e-12f ? glm::normalize(v) : glm::vec3(0, 1, 0);
  }
  return m;
}

}  // namespace mesh
}  // namespace bd
