#pragma once
// SPDX-License-Identifier: Apache-2.0
// A mesh put together from parts (quads, boxes, cylinders, cones, spheres) placed anywhere, for the
// road's stretches and the scenery merged around it: many parts, one mesh, one draw. Faces wind so
// that (b - a) x (c - a) points out of the surface, as the renderer's own shapes do.
#include "platform/core/math.h"
#include "platform/render/mesh_builder.h"

#include <memory>

namespace bd {

inline constexpr float kFullTurn = 6.28318530718f;  // radians

class MeshParts {
 public:
  // A flat quad a-b-c-d (in order round its edge), normal from its winding, uvs given per corner.
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec2& ua = {0, 0},
            const Vec2& ub = {1, 0}, const Vec2& uc = {1, 1}, const Vec2& ud = {0, 1});
  // A quad with its own normal at each corner (smooth surfaces).
  void smoothQuad(const Vec3 (&p)[4], const Vec3 (&n)[4], const Vec2 (&uv)[4]);
  // A box of `size` centred on `centre`, turned by `yaw` degrees about the vertical.
  void box(const Vec3& centre, const Vec3& size, float yaw = 0.0f, float uvScale = 0.0f);
  // A box from its bottom centre, turned by yaw (buildings, posts).
  void block(const Vec3& bottomCentre, const Vec3& size, float yaw = 0.0f, float uvScale = 0.0f);
  // Upright: a cylinder and a cone from their bottom centres; a sphere about its centre.
  void cylinder(const Vec3& bottomCentre, float radius, float height, int segments = 10);
  void cone(const Vec3& bottomCentre, float radius, float height, int segments = 10);
  void sphere(const Vec3& centre, float radius, int segments = 12, int rings = 8);
  // A sphere squashed or stretched along each axis (clouds, rocks).
  void ellipsoid(const Vec3& centre, const Vec3& radii, int segments = 10, int rings = 6);

  // Texture coordinates of the parts that follow are squeezed into this window of the texture
  // (a region of an atlas); the whole texture by default.
  void setUvWindow(const Vec2& origin, const Vec2& size) {
    m_uvOrigin = origin;
    m_uvSize = size;
  }

  bool empty() const { return m_mesh.indices.empty(); }
  std::size_t triangles() const { return m_mesh.indices.size() / 3; }
  const MeshData& data() const { return m_mesh; }
  // Hands the mesh over (this builder is empty afterwards).
  std::shared_ptr<const MeshData> take();

 private:
  std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv);
  MeshData m_mesh;
  Vec2 m_uvOrigin{0.0f, 0.0f}, m_uvSize{1.0f, 1.0f};
};

}  // namespace bd
