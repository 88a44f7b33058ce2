// SPDX-License-Identifier: Apache-2.0
// The model's queries and the library of models read once.
#include "platform/render/model/model_asset.h"

#include "platform/core/installed.h"

#include "platform/core/log.h"

#include <map>

namespace bd {

// Answers questions about a loaded model's node tree and keeps one shared copy of each model file.
// Name look-up gives an index, which the transform and count queries take. The counts share one
// recursive walk, while the library reads a file only when its path has no entry yet.
int ModelAsset::findNode(std::string_view nodeName) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == nodeName) return int(i);
  return -1;
}

glm::mat4 ModelAsset::nodeToModel(int node) const {
  glm::mat4 m(1);
  // The reader guarantees that parents end at a root.
  for (int at = node; at >= 0 && std::size_t(at) < nodes.size(); at = nodes[std::size_t(at)].parent)
    m = nodes[std::size_t(at)].local * m;
  return m;
}

namespace {

template <class F>
void eachNodeBelow(const ModelAsset& model, int node, F&& f) {
  // A negative node starts at every root; an index past the end visits nothing, so its counts are
  // 0.
  if (node < 0) {
    for (int r : model.roots) eachNodeBelow(model, r, f);
    return;
  }
  if (std::size_t(node) >= model.nodes.size()) return;
  f(model.nodes[std::size_t(node)]);
  for (int c : model.nodes[std::size_t(node)].children) eachNodeBelow(model, c, f);
}

}  // namespace

std::size_t ModelAsset::triangleCount(int node) const {
  std::size_t n = 0;
  eachNodeBelow(*this, node, [&](const ModelNode& nd) {
    // A mesh used by two nodes counts twice, as it is drawn twice.
    for (int m : nd.meshes) n += meshes[std::size_t(m)].data->triangleCount();
  });
  return n;
}

std::size_t ModelAsset::meshCount(int node) const {
  std::size_t n = 0;
  eachNodeBelow(*this, node, [&](const ModelNode& nd) { n += nd.meshes.size(); });
  return n;
}

namespace {
using Library = std::map<std::filesystem::path, std::shared_ptr<const ModelAsset>>;
Installed<Library> g_library;  // made by the engine
Library& library() { return *g_library; }
}  // namespace

EnginePart ModelLibrary::enginePart() { return g_library.make(); }

std::shared_ptr<const ModelAsset> ModelLibrary::get(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // Resolving the path first lets "a/../bus.glb" and "bus.glb" share one entry.
  std::filesystem::path key = std::filesystem::weakly_canonical(file, ec);
  if (ec) key = file;
  auto& models = library();
  if (auto it = models.find(key); it != models.end()) return it->second;
  std::shared_ptr<const ModelAsset> model = loadGlbFile(key, error);
  // A failed read is not stored, so the next call tries the file again.
  if (!model) return nullptr;
  models[key] = model;
  return model;
}

// Models still held elsewhere live on through their shared pointers; a later get reads a new
// object.
void ModelLibrary::clear() { library().clear(); }

}  // namespace bd
