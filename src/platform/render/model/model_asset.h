#pragma once
// SPDX-License-Identifier: Apache-2.0
// Models made in a modelling tool: a binary glTF 2.0 file (.glb) read into a tree of named nodes,
// each carrying triangle meshes with one material apiece. The file's materials become the render
// model's materials (the "Standard" look: base colour and base-colour texture, emissive colour for
// lamps), so a model's parts are drawn like any other mesh. Plain data, no GL: headless runs and
// tests read models too.
//
// Axes: glTF is right-handed with +Y up and the model's front at +Z; the game's world is x right,
// y up, z forward (left-handed). Reading mirrors x (positions, normals, node transforms) and turns
// the triangles round, so a model faces +Z with its own right side at +X, as it was built.
//
// The reader trusts nothing in the file: every index, accessor and buffer range is checked, images
// are decoded only up to a size, and references to other files are refused (a model is one .glb).
// Any fault fails the whole read with one message that names the file.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/render/mesh_builder.h"
#include "platform/render/model/render_model.h"

namespace bd {

class EnginePart;

struct ModelMesh {
  std::shared_ptr<const MeshData> data;  // game axes, metres
  int material = -1;                     // into ModelAsset::materials; -1 draws plain white
};

struct ModelNode {
  std::string name;
  int parent = -1;
  glm::mat4 local{1};         // the node in its parent's frame (in the model's frame for a root)
  std::vector<int> meshes;    // into ModelAsset::meshes
  std::vector<int> children;  // into ModelAsset::nodes
};

class ModelAsset {
 public:
  static constexpr const char* kAssetKind = "model";
  std::string name;  // the file, as a scene refers to it
  std::vector<ModelNode> nodes;
  std::vector<int> roots;  // nodes of the file's scene, in order
  std::vector<ModelMesh> meshes;
  std::vector<std::shared_ptr<Material>> materials;

  // The node of that name, or -1.
  int findNode(std::string_view nodeName) const;
  // Where a node sits in the model's frame (its own transform and its parents').
  glm::mat4 nodeToModel(int node) const;
  // Triangles of a node and every node below it (the whole model for -1).
  std::size_t triangleCount(int node = -1) const;
  // Meshes drawn for a node and every node below it, one draw each (the whole model for -1).
  std::size_t meshCount(int node = -1) const;
};

// Limits on what one file may hold, so a hostile file cannot exhaust memory.
struct ModelLimits {
  std::size_t maxFileBytes = 32u << 20;
  std::size_t maxVertices = 1u << 20;  // over every mesh of the file
  std::size_t maxIndices = 3u << 20;
  std::size_t maxNodes = 4096;
  int maxImageSide = 2048;  // pixels
};

// Reads a .glb held in memory. Null, with `error` naming `displayName`, on any fault.
std::shared_ptr<ModelAsset> readGlb(std::span<const unsigned char> bytes, const std::string& displayName,
                                    std::string& error, const ModelLimits& limits = {});
// Reads a .glb file; the model's name is `file` as given.
std::shared_ptr<ModelAsset> loadGlbFile(const std::filesystem::path& file, std::string& error,
                                        const ModelLimits& limits = {});

// Models read once and shared, by the file's full path: every scene showing a bus draws the same
// meshes and materials.
class ModelLibrary {
 public:
  // The models read so far, made by the engine.
  static EnginePart enginePart();
  // The model in `file`, read on first use. Null, with `error` set, when it cannot be read.
  static std::shared_ptr<const ModelAsset> get(const std::filesystem::path& file, std::string& error);
  static void clear();
};

}  // namespace bd
