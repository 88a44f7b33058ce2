// SPDX-License-Identifier: Apache-2.0
#include "platform/render/model/model_renderer.h"

#include "platform/core/scene_loader.h"

#include <algorithm>
#include <filesystem>

namespace bd {

// Turns a scene file's model reference into a shared model and node index, and later lists the
// meshes to draw for it. Reading checks the text first, then the path, then the node, and fills
// the part only when all have passed. Collecting walks the node tree from the chosen start,
// multiplying transforms on the way down and appending one entry per mesh.
bool Codec<ModelPart>::read(ModelPart& v, const Json& j, ReadContext& ctx) {
  if (!j.is_string()) return ctx.fail("expected a model file, optionally with #node, got " + jsonTypeName(j));
  const std::string& ref = j.get_ref<const std::string&>();
  const std::size_t hash = ref.find('#');
  // With "bus.glb#WheelFL" the hash is at 7, giving "bus.glb" and "WheelFL". Without a '#', substr
  // takes the whole text.
  const std::string file = ref.substr(0, hash);
  const std::string node = hash == std::string::npos ? std::string() : ref.substr(hash + 1);
  if (std::filesystem::path(file).extension() != ".glb") return ctx.fail("a model is a .glb file, not '" + file + "'");
  // "bus.glb#" is refused here, since an empty node would otherwise mean the whole model.
  if (hash != std::string::npos && node.empty()) return ctx.fail("'" + ref + "' names no node after '#'");
  // A check-only pass stops before touching the disk and leaves v unchanged.
  if (ctx.checkOnly) return true;
  // Relative to the scene file that names it, and kept inside the same folder, as includes are.
  const std::filesystem::path base = std::filesystem::path(ctx.file).parent_path();
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::weakly_canonical(base / file, ec);
  const std::filesystem::path root = SceneLoader::includeRoot(base);
  // Compares whole path components, so with root /game/assets the path /game/assets2/bus.glb
  // differs at the second name and is refused, which a plain text prefix test would let through.
  auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  if (ec || r != root.end()) return ctx.fail("cannot read model '" + file + "': it is outside the assets folder");
  std::string error;
  auto model = ModelLibrary::get(path, error);
  if (!model) return ctx.fail(error);
  int index = -1;
  if (!node.empty()) {
    index = model->findNode(node);
    if (index < 0) return ctx.fail("model '" + file + "' has no node '" + node + "'");
  }
  v.model = std::move(model);
  v.node = index;
  v.reference = ref;
  return true;
}

Json Codec<ModelPart>::write(const ModelPart& v) { return v.model ? Json(v.reference) : Json(nullptr); }

void ModelRenderer::describe(TypeBuilder<ModelRenderer>& t) {
  t.field("model", &ModelRenderer::model).field("tint", &ModelRenderer::tint).field("castShadows", &ModelRenderer::castShadows);
}

namespace {

// nodeToWorld must already include this node's own transform; only the children's local transforms
// are multiplied in here.
void collectNode(const ModelAsset& model, int node, const glm::mat4& nodeToWorld, std::vector<ModelDraw>& out) {
  const ModelNode& n = model.nodes[std::size_t(node)];
  for (int m : n.meshes) {
    const ModelMesh& mesh = model.meshes[std::size_t(m)];
    // The mesh pointer points into the asset, so the model must outlive the draw list. A negative
    // material index gives a null material.
    out.push_back({&mesh, nodeToWorld, mesh.material >= 0 ? model.materials[std::size_t(mesh.material)] : nullptr});
  }
  for (int c : n.children) collectNode(model, c, nodeToWorld * model.nodes[std::size_t(c)].local, out);
}

}  // namespace

void collectModelDraws(const ModelRenderer& renderer, const glm::mat4& objectToWorld, std::vector<ModelDraw>& out) {
  const ModelAsset* model = renderer.model.model.get();
  if (!model) return;
  if (renderer.model.node >= 0) {
    // The chosen node's local transform is left out on purpose, so the object alone places it;
    // roots below do get theirs.
    collectNode(*model, renderer.model.node, objectToWorld, out);
    return;
  }
  for (int r : model->roots) collectNode(*model, r, objectToWorld * model->nodes[std::size_t(r)].local, out);
}

}  // namespace bd
