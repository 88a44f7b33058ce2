#pragma once
// SPDX-License-Identifier: Apache-2.0
// Meshes made by code: the primitive shapes the levels are built from, and meshes from plain data.
// Sizes are metres. The world is x right, y up, z forward; every shape is centred on its origin
// unless its comment says otherwise. Triangles wind so that (b - a) x (c - a) points out of the
// surface, normals are unit length and texture coordinates run 0..1 across each face, u to the
// right and v upwards as seen from outside.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace bd {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;

  std::size_t vertexCount() const { return positions.size(); }
  std::size_t triangleCount() const { return indices.size() / 3; }
  // Same number of positions, normals and uvs; index count a multiple of three; indices in range.
  bool valid() const;
};

namespace mesh {

MeshData box(const glm::vec3& size = glm::vec3(1));
// A ramp: full height at +z, zero height at -z, over a footprint of size.x by size.z.
// Its base is centred on the origin (y from 0 to size.y).
MeshData wedge(const glm::vec3& size = glm::vec3(1));
// Along y, from -height/2 to +height/2, with caps.
MeshData cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
MeshData sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// A horizontal plane facing +y, of size x by z, with `tiles` texture repeats across each side.
MeshData plane(float sizeX = 10.0f, float sizeZ = 10.0f, float tiles = 1.0f);
// A flight of `steps` steps climbing towards +z, from the origin (bottom of the first step's front
// edge, centred in x) up to steps * stepHeight. Each step is a closed block down to y = 0.
MeshData stairs(int steps, float stepHeight, float stepDepth, float width);
// A mesh from plain data. Missing normals are computed from the faces (smooth, area weighted);
// missing uvs are zero. Data that does not fit together gives an empty mesh and a log line.
MeshData fromData(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
                  std::vector<glm::vec2> uvs, std::vector<std::uint32_t> indices);

}  // namespace mesh
}  // namespace bd
