// SPDX-License-Identifier: Apache-2.0
#include "platform/road/generated_collider.h"

namespace bd {

// Gives the physics one triangle shape, with both the vertices and the collider's centre
// multiplied by the object's scale. With no mesh, or fewer than three indices, it adds nothing.
void GeneratedMeshCollider::shapes(std::vector<phys::Shape>& out, const Vec3& scale) const {
  if (!mesh || mesh->indices.size() < 3) return;
  std::vector<glm::vec3> v;
  v.reserve(mesh->positions.size());
  for (const glm::vec3& p : mesh->positions) v.push_back(p * scale + center * scale);
  out.push_back(phys::Shape::mesh(std::move(v), mesh->indices));
}

void GeneratedMeshCollider::describe(TypeBuilder<GeneratedMeshCollider>& t) {
  t.base<Collider>().property("triangles", &GeneratedMeshCollider::triangles);
}

}  // namespace bd
