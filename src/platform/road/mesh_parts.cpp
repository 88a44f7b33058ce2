// SPDX-License-Identifier: Apache-2.0
#include "platform/road/mesh_parts.h"

#include <cmath>

namespace bd {

namespace {

// Grows a single mesh by appending vertices and the triangles that index them. The shapes are
// written in terms of quad, smoothQuad and vertex, and each vertex passes through vertex(), which
// applies the current texture window and returns the index to build triangles on. Flat faces share
// no vertices, so each keeps its own normal. Yaw and the angles round the curved shapes both run
// from +z towards +x, and the corner orders below depend on that direction.
Vec3 turned(const Vec3& v, float yawDeg) {
  const float a = yawDeg * kDegToRad, c = std::cos(a), s = std::sin(a);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
}  // namespace

std::uint32_t MeshParts::vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
  m_mesh.positions.push_back(p);
  m_mesh.normals.push_back(n);
  // The window is applied as the vertex is stored, so changing it later leaves earlier parts as
  // they were.
  m_mesh.uvs.push_back(m_uvOrigin + uv * m_uvSize);
  return static_cast<std::uint32_t>(m_mesh.positions.size() - 1);
}

void MeshParts::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec2& ua, const Vec2& ub,
                     const Vec2& uc, const Vec2& ud) {
  // Adding the cross products of both triangles gives a bent quad an area-weighted average normal,
  // and a quad with one collapsed triangle still gets the other's.
  Vec3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
  const float len = glm::length(n);
  if (len < 1e-9f) return;  // a quad with no area draws nothing
  n /= len;
  const std::uint32_t i0 = vertex(a, n, ua), i1 = vertex(b, n, ub), i2 = vertex(c, n, uc), i3 = vertex(d, n, ud);
  m_mesh.indices.insert(m_mesh.indices.end(), {i0, i1, i2, i0, i2, i3});
}

// Normals are stored as given and the winding is not checked, so the caller must pass unit normals
// and corners in the outward order.
void MeshParts::smoothQuad(const Vec3 (&p)[4], const Vec3 (&n)[4], const Vec2 (&uv)[4]) {
  std::uint32_t i[4];
  for (int k = 0; k < 4; ++k) i[k] = vertex(p[k], n[k], uv[k]);
  m_mesh.indices.insert(m_mesh.indices.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
}

void MeshParts::box(const Vec3& centre, const Vec3& size, float yaw, float uvScale) {
  const Vec3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return centre + turned(Vec3(x * h.x, y * h.y, z * h.z), yaw); };
  // uvs in metres times uvScale (0: each face 0..1).
  auto uv = [&](float w, float hgt) { return uvScale > 0 ? Vec2(w * uvScale, hgt * uvScale) : Vec2(1, 1); };
  // A face 4 m wide and 3 m high at a uvScale of 0.5 runs to (2, 1.5), so the texture repeats by
  // size instead of stretching.
  const Vec2 zx = uv(size.x, size.y), zz = uv(size.z, size.y), top = uv(size.x, size.z);
  quad(P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), P(-1, 1, 1), {0, 0}, {zx.x, 0}, zx, {0, zx.y});          // +z
  quad(P(1, -1, -1), P(-1, -1, -1), P(-1, 1, -1), P(1, 1, -1), {0, 0}, {zx.x, 0}, zx, {0, zx.y});      // -z
  quad(P(1, -1, 1), P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), {0, 0}, {zz.x, 0}, zz, {0, zz.y});          // +x
  quad(P(-1, -1, -1), P(-1, -1, 1), P(-1, 1, 1), P(-1, 1, -1), {0, 0}, {zz.x, 0}, zz, {0, zz.y});      // -x
  quad(P(-1, 1, 1), P(1, 1, 1), P(1, 1, -1), P(-1, 1, -1), {0, 0}, {top.x, 0}, top, {0, top.y});       // top
  quad(P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), P(-1, -1, 1), {0, 0}, {top.x, 0}, top, {0, top.y});   // bottom
}

void MeshParts::block(const Vec3& bottomCentre, const Vec3& size, float yaw, float uvScale) {
  box(bottomCentre + Vec3(0, size.y * 0.5f, 0), size, yaw, uvScale);
}

void MeshParts::cylinder(const Vec3& b, float r, float h, int segments) {
  // Fewer than three segments would enclose no volume, so the count is raised to three.
  const int n = std::max(segments, 3);
  for (int i = 0; i < n; ++i) {
    const float a0 = kFullTurn * static_cast<float>(i) / n, a1 = kFullTurn * static_cast<float>(i + 1) / n;
    const Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
    const float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
    const Vec3 p[4] = {b + d0 * r, b + d1 * r, b + d1 * r + Vec3(0, h, 0), b + d0 * r + Vec3(0, h, 0)};
    const Vec3 nn[4] = {d0, d1, d1, d0};
    const Vec2 uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
    smoothQuad(p, nn, uv);
    // Caps as thin fans.
    const std::uint32_t c = vertex(b + Vec3(0, h, 0), {0, 1, 0}, {0.5f, 0.5f});
    const std::uint32_t t0 = vertex(b + d0 * r + Vec3(0, h, 0), {0, 1, 0}, {0, 0});
    const std::uint32_t t1 = vertex(b + d1 * r + Vec3(0, h, 0), {0, 1, 0}, {1, 0});
    // From +z towards +x the cross product of the two rim directions points up, so this order
    // faces the cap upwards. The base gets no cap.
    m_mesh.indices.insert(m_mesh.indices.end(), {c, t0, t1});
  }
}

void MeshParts::cone(const Vec3& b, float r, float h, int segments) {
  // A negative height hangs the cone below its base (the underside of a floating island).
  const int n = std::max(segments, 3);
  const Vec3 tip = b + Vec3(0, h, 0);
  // The angle between the axis and the slope. For r 3 and h 4 its cosine is 0.8 and its sine 0.6,
  // so the normal leans 0.8 outwards and 0.6 upwards, square to the slope.
  const float half = std::atan2(r, std::abs(h));
  const float ny = h >= 0.0f ? std::sin(half) : -std::sin(half);
  for (int i = 0; i < n; ++i) {
    const float a0 = kFullTurn * static_cast<float>(i) / n, a1 = kFullTurn * static_cast<float>(i + 1) / n;
    const float am = 0.5f * (a0 + a1);
    const Vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1)), dm(std::sin(am), 0, std::cos(am));
    auto normal = [&](const Vec3& d) { return glm::normalize(d * std::cos(half) + Vec3(0, ny, 0)); };
    const std::uint32_t i0 = vertex(b + d0 * r, normal(d0), {static_cast<float>(i) / n, 0});
    const std::uint32_t i1 = vertex(b + d1 * r, normal(d1), {static_cast<float>(i + 1) / n, 0});
    // The tip has no single normal, so each segment adds its own tip vertex facing the middle of
    // that segment.
    const std::uint32_t i2 = vertex(tip, normal(dm), {(static_cast<float>(i) + 0.5f) / n, 1});
    // With the tip below the base the same corner order would face inwards, so the first two
    // corners are swapped.
    if (h >= 0.0f) m_mesh.indices.insert(m_mesh.indices.end(), {i0, i1, i2});
    else m_mesh.indices.insert(m_mesh.indices.end(), {i1, i0, i2});
  }
}

void MeshParts::sphere(const Vec3& c, float r, int segments, int rings) { ellipsoid(c, Vec3(r), segments, rings); }

void MeshParts::ellipsoid(const Vec3& c, const Vec3& radii, int segments, int rings) {
  const int n = std::max(segments, 3), m = std::max(rings, 2);
  const std::uint32_t first = static_cast<std::uint32_t>(m_mesh.positions.size());
  for (int j = 0; j <= m; ++j) {
    const float v = static_cast<float>(j) / m, polar = v * 3.14159265f;
    // Each ring repeats its first position at the end, because the seam needs both u = 0 and u = 1
    // there.
    for (int i = 0; i <= n; ++i) {
      const float u = static_cast<float>(i) / n, a = u * kFullTurn;
      const Vec3 d(std::sin(polar) * std::sin(a), -std::cos(polar), std::sin(polar) * std::cos(a));
      // The normal of a stretched sphere is the direction divided by the radii, renormalised.
      vertex(c + d * radii, glm::normalize(d / glm::max(radii, Vec3(1e-4f))), {u, v});
    }
  }
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      // Rings hold n + 1 vertices and run from the bottom pole up, so the vertex above a is a + n
      // + 1. With 10 segments the first quad uses offsets 0, 1, 12 and 11 from first.
      const std::uint32_t a = first + static_cast<std::uint32_t>(j * (n + 1) + i);
      const std::uint32_t b = a + 1, d = a + static_cast<std::uint32_t>(n + 1), e = d + 1;
      m_mesh.indices.insert(m_mesh.indices.end(), {a, b, e, a, e, d});
    }
}

std::shared_ptr<const MeshData> MeshParts::take() {
  auto out = std::make_shared<const MeshData>(std::move(m_mesh));
  // A fresh mesh makes the next part start again at index 0. The texture window is not reset.
  m_mesh = MeshData();
  return out;
}

}  // namespace bd
