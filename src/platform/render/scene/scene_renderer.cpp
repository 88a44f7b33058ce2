// SPDX-License-Identifier: Apache-2.0
#include "platform/render/scene/scene_renderer.h"

#include "platform/render/frames_shown.h"

#include "platform/core/log.h"

#include <glm/geometric.hpp>

namespace bd {

namespace {

// Turns a SceneFrame into renderer calls: draw opens a frame with the camera, light and fog setup,
// sends the meshes, the sky and then the UI items in list order, and closes it. Mesh handles and
// material parameters come from caches keyed by shape, data address or material address. m_frame
// stamps a mesh entry whenever it is used, so a periodic sweep can release those that stopped
// being shown. The mesh handles in the caches are owned here and go back to the renderer in the
// destructor.
SceneRenderer* g_active = nullptr;

// Meshes of a size no object has shown for this many frames are released (sizes that animate).
constexpr unsigned long long kMeshKeepFrames = 600;

}  // namespace

SceneRenderer::SceneRenderer(Renderer& renderer) : m_renderer(renderer), m_textures(renderer) {
  // A null material resolves no texture, so this is Standard in white; paramsFor returns it for
  // items without a material.
  m_plain = materialParams(nullptr, glm::vec4(1), m_textures);
}

SceneRenderer::~SceneRenderer() {
  // A different scene renderer may have become active since; its registration is left alone.
  if (g_active == this) g_active = nullptr;
  for (auto& [key, m] : m_meshes) m_renderer.releaseMesh(m.id);
  for (auto& [key, m] : m_dataMeshes)
    if (m.id) m_renderer.releaseMesh(m.id);
}

SceneRenderer* SceneRenderer::active() { return g_active; }
void SceneRenderer::setActive(SceneRenderer* renderer) {
  g_active = renderer;
  setFramesShown(renderer != nullptr);
}

FrameSetup SceneRenderer::frameSetup(const SceneFrame& frame) {
  FrameSetup s;
  if (frame.camera.found) {
    s.cameraPosition = frame.camera.position;
    s.cameraRotation = frame.camera.rotation;
    s.fieldOfView = frame.camera.fieldOfView;
    s.nearClip = frame.camera.nearClip;
    s.farClip = frame.camera.farClip;
    s.clearColor = frame.camera.background;
  } else {
    s.clearColor = glm::vec4(0, 0, 0, 1);  // no camera renders: only the UI shows, on black
  }
  if (frame.light.found) {
    // A direction of almost zero length has no usable heading, so the setup keeps its default.
    if (glm::length(frame.light.direction) > 1e-6f) s.lightDirection = frame.light.direction;
    s.lightColor = frame.light.color;
  }
  s.fog = frame.fog;
  s.fogColor = frame.fogColor;
  s.ambientColor = frame.ambient;
  s.time = static_cast<float>(frame.time);
  return s;
}

MeshId SceneRenderer::meshFor(const MeshItem& item) {
  if (item.data) return dataMeshFor(item.data);
  // Steps matter to stairs alone; for other kinds 0 goes into the key, so two equal boxes with
  // steps 3 and 7 share one mesh.
  const int steps = item.kind == MeshKind::Stairs ? item.steps : 0;
  const MeshKey key{static_cast<int>(item.kind), item.size.x, item.size.y, item.size.z, steps};
  auto it = m_meshes.find(key);
  if (it == m_meshes.end()) {
    const MeshData data = buildMesh(item.kind, item.size, item.steps);
    // An empty shape is remembered as "none" so it is not built again every frame.
    const MeshId id = data.indices.empty() ? MeshId{} : m_renderer.uploadMesh(data);
    it = m_meshes.emplace(key, CachedMesh{id, 0}).first;
  }
  it->second.lastFrame = m_frame;
  return it->second.id;
}

MeshId SceneRenderer::dataMeshFor(const std::shared_ptr<const MeshData>& data) {
  CachedDataMesh& c = m_dataMeshes[data.get()];
  // The same address may come back for new data after the old was freed: the weak pointer tells.
  if (c.data.lock() != data) {
    if (c.id) m_renderer.releaseMesh(c.id);
    c.data = data;
    c.id = data->indices.empty() ? MeshId{} : m_renderer.uploadMesh(*data);
  }
  c.lastFrame = m_frame;
  return c.id;
}

const MaterialParams& SceneRenderer::paramsFor(const std::shared_ptr<Material>& material) {
  if (!material) return m_plain;
  CachedMaterial& c = m_materials[material.get()];
  // Redone for another material at a reused address, for an edited material, and after a picture
  // upload, since the upload may have replaced a handle stored in params.
  if (c.material.lock() != material || c.revision != material->revision || c.generation != m_textures.generation()) {
    c.params = materialParams(material.get(), glm::vec4(1), m_textures);
    c.material = material;
    c.revision = material->revision;
    c.generation = m_textures.generation();  // read after resolving: an upload just now counts
  }
  return c.params;
}

void SceneRenderer::dropUnusedMeshes() {
  for (auto it = m_meshes.begin(); it != m_meshes.end();) {
    // A mesh last used in frame 100 stays through frame 700; the first sweep after that, at 720,
    // releases it.
    if (it->second.lastFrame + kMeshKeepFrames < m_frame) {
      if (it->second.id) m_renderer.releaseMesh(it->second.id);
      it = m_meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = m_dataMeshes.begin(); it != m_dataMeshes.end();) {
    // Meshes given as data go as soon as their data has gone (the level or model that made them was unloaded).
    if (it->second.data.expired() || it->second.lastFrame + kMeshKeepFrames < m_frame) {
      if (it->second.id) m_renderer.releaseMesh(it->second.id);
      it = m_dataMeshes.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(m_materials, [](const auto& entry) { return entry.second.material.expired(); });
}

void SceneRenderer::draw() { draw(collectSceneFrame()); }

void SceneRenderer::draw(const SceneFrame& frame) {
  if (!m_renderer.ready()) return;
  ++m_frame;
  m_renderer.beginFrame(frameSetup(frame));
  // Without a camera the meshes and the sky are skipped, but the UI below is still drawn.
  if (frame.camera.found) {
    for (const MeshItem& item : frame.meshes) {
      const MeshId mesh = meshFor(item);
      if (!mesh) continue;
      const MaterialParams& base = paramsFor(item.material);
      const DrawFlags flags{item.castShadows};
      if (item.tint == glm::vec4(1)) {
        m_renderer.drawMesh(mesh, item.model, base, flags);
      } else {
        // The cached parameters are shared by items with the same material, so the tint goes on a
        // copy; multiplying white in place by 0.5 would give 0.5, then 0.25 on the next use.
        MaterialParams tinted = base;
        tinted.color *= item.tint;
        m_renderer.drawMesh(mesh, item.model, tinted, flags);
      }
    }
    if (frame.sky) m_renderer.drawSky(skyParams(*frame.sky, m_textures));
  }
  for (const UiItem& item : frame.ui) {
    switch (item.kind) {
      case UiItem::Kind::Image:
      case UiItem::Kind::RawImage:
        m_renderer.drawUiRect(uiImage(item, m_textures.resolve(item.texture)));
        break;
      case UiItem::Kind::Text:
        m_renderer.drawUiText(item.text, uiRect(item), item.fontSize, item.color, uiTextAlign(item.alignment), item.bold);
        break;
      case UiItem::Kind::Blur:
        m_renderer.drawUiBlur(uiRect(item), item.distortion, item.color);
        break;
    }
  }
  m_renderer.endFrame();
  // Comes after endFrame, so a picture dropped meanwhile is not released while this frame's draws
  // may still need it.
  m_textures.prune();
  if (m_frame % 120 == 0) dropUnusedMeshes();
}

bool SceneRenderer::screenshot(const std::filesystem::path& file) const {
  if (!m_renderer.ready()) {
    log::warn("screenshot not written: the renderer is not ready");
    return false;
  }
  return m_renderer.saveScreenshot(file);
}

}  // namespace bd
