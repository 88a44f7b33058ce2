#pragma once
// SPDX-License-Identifier: Apache-2.0
// A static collider of triangles made by code (a road stretch, its barriers, merged scenery), in its
// object's own space. Set by code only; a scene file cannot give it triangles.
#include "platform/physics/components/physics_components.h"
#include "platform/render/mesh_builder.h"

#include <memory>

namespace bd {

class GeneratedMeshCollider : public Collider {
 public:
  std::shared_ptr<const MeshData> mesh;
  int triangles() const { return mesh ? static_cast<int>(mesh->indices.size() / 3) : 0; }
  void shapes(std::vector<phys::Shape>& out, const Vec3& scale) const override;
  static void describe(TypeBuilder<GeneratedMeshCollider>& t);
};

}  // namespace bd
