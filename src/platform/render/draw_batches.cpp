// SPDX-License-Identifier: Apache-2.0
// Batching: copies of a mesh that look alike are drawn in one instanced call, each copy's matrices
// read from the instance buffer. Levels repeat a few meshes many times (barriers, cones, steps,
// trees, buildings), and on a software GL driver the cost of a call (uniforms, material, state)
// outweighs the vertices of a small mesh.
#include <glm/matrix.hpp>

#include <unordered_map>

#include "platform/render/renderer_impl.h"

namespace bd {

namespace {

bool sameLook(const MeshDraw& a, const MeshDraw& b) { return a.shader == b.shader && a.material == b.material; }

std::uint64_t bucketKey(const MeshDraw& d, Batching how) {
  const std::uint64_t shader = how == Batching::MeshOnly ? 0 : static_cast<std::uint32_t>(d.shader + 1);
  return shader << 32 | d.mesh.value;
}

}  // namespace

std::vector<DrawBatch> Renderer::Impl::batch(const std::vector<const MeshDraw*>& draws, Batching how) {
  std::vector<std::vector<const MeshDraw*>> members;
  // Batches by mesh and shader; the few of one key differ by material.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey;
  for (const MeshDraw* d : draws) {
    const std::uint64_t key = bucketKey(*d, how);
    std::size_t found = members.size();
    if (how == Batching::Neighbours) {
      if (!members.empty() && bucketKey(*members.back().front(), how) == key && sameLook(*members.back().front(), *d)) {
        found = members.size() - 1;
      }
    } else {
      for (std::size_t i : byKey[key]) {
        if (how == Batching::MeshOnly || sameLook(*members[i].front(), *d)) {
          found = i;
          break;
        }
      }
      if (found == members.size()) byKey[key].push_back(found);
    }
    if (found == members.size()) members.emplace_back();
    members[found].push_back(d);
  }
  std::vector<DrawBatch> out;
  out.reserve(members.size());
  for (const auto& group : members) {
    DrawBatch b{group.front(), static_cast<int>(instances.size()), static_cast<int>(group.size())};
    for (const MeshDraw* d : group) instances.push_back({d->model, glm::transpose(glm::inverse(glm::mat3(d->model)))});
    out.push_back(b);
  }
  return out;
}

void Renderer::Impl::uploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  // A fresh store each pass, so the driver need not wait for the last pass's draws to finish.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(InstanceData)), instances.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::Impl::drawInstances(const GpuMesh& m, const DrawBatch& b) {
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const auto stride = static_cast<GLsizei>(sizeof(InstanceData));
  const std::size_t base = static_cast<std::size_t>(b.firstInstance) * sizeof(InstanceData);
  for (GLuint c = 0; c < 4; ++c) {
    glVertexAttribPointer(kInstanceModelAttribute + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + c * sizeof(glm::vec4)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(kInstanceNormalAttribute + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + sizeof(glm::mat4) + c * sizeof(glm::vec3)));
  }
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
  countDraw(static_cast<long>(m.indexCount / 3) * b.count);
}

void Renderer::Impl::drawBatch(CompiledShader& cs, const DrawBatch& b) {
  applyMaterial(cs, b.draw->material);
  drawInstances(*mesh(b.draw->mesh), b);
  ++building.meshDrawCalls;
  building.meshesDrawn += b.count;
}

}  // namespace bd
