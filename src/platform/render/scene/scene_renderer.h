#pragma once
// SPDX-License-Identifier: Apache-2.0
// Draws the loaded scenes with the Renderer each frame: the current camera, the first active light,
// the sky and fog, every enabled mesh renderer of an active object, then the UI back to front.
// Meshes are built once per kind and size (a mesh given as data, made by code or read from a model,
// once per mesh), material parameters once per material change.
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "platform/render/renderer.h"
#include "platform/render/scene/scene_frame.h"
#include "platform/render/scene/scene_mapping.h"
#include "platform/render/scene/texture_cache.h"

namespace bd {

class SceneRenderer {
 public:
  // The renderer must be ready (initialised in a window's GL context) and outlive this.
  explicit SceneRenderer(Renderer& renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Reads the loaded scenes and draws them (the runtime's render step).
  void draw();
  void draw(const SceneFrame& frame);
  // Writes the last drawn frame as a PNG; false (with a log line) when it cannot.
  bool screenshot(const std::filesystem::path& file) const;

  const RenderStats& stats() const { return m_renderer.stats(); }
  Renderer& renderer() { return m_renderer; }
  TextureResolver& textures() { return m_textures; }
  std::size_t meshCount() const { return m_meshes.size() + m_dataMeshes.size(); }

  // The frame setup a scene frame stands for (camera, light, fog, clear colour).
  static FrameSetup frameSetup(const SceneFrame& frame);

  // The scene renderer of this run, when it has one (the driver's screenshot uses it).
  static SceneRenderer* active();
  static void setActive(SceneRenderer* renderer);

 private:
  using MeshKey = std::tuple<int, float, float, float, int>;  // kind, size x, y, z, steps
  struct CachedMesh {
    MeshId id;
    unsigned long long lastFrame = 0;
  };
  struct CachedMaterial {
    std::weak_ptr<Material> material;
    unsigned revision = 0;
    unsigned generation = 0;
    MaterialParams params;
  };
  struct CachedDataMesh {
    std::weak_ptr<const MeshData> data;
    MeshId id;
    unsigned long long lastFrame = 0;
  };
  MeshId meshFor(const MeshItem& item);
  MeshId dataMeshFor(const std::shared_ptr<const MeshData>& data);
  const MaterialParams& paramsFor(const std::shared_ptr<Material>& material);
  void dropUnusedMeshes();

  Renderer& m_renderer;
  TextureCache m_textures;
  std::map<MeshKey, CachedMesh> m_meshes;
  std::unordered_map<const MeshData*, CachedDataMesh> m_dataMeshes;  // meshes given as data, uploaded once
  std::unordered_map<const Material*, CachedMaterial> m_materials;
  MaterialParams m_plain;
  unsigned long long m_frame = 0;
};

}  // namespace bd
