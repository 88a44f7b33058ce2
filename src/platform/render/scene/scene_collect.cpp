// SPDX-License-Identifier: Apache-2.0
// The 3-D part of a frame, read from the render model: camera, light, sky, fog and meshes.
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/model_renderer.h"
#include "platform/render/scene/scene_frame.h"

#include <algorithm>

namespace bd {

namespace {

// A flat piece this long (metres) or more is ground: its shadow would only fall on itself and
// would cost a draw in the shadow pass for nothing.
constexpr float kGroundPieceLength = 40.0f;
constexpr float kGroundPieceHeight = 2.0f;  // metres; thicker pieces still cast


bool isGroundPiece(MeshKind kind, const glm::vec3& worldSize) {
  if (kind == MeshKind::Plane) return true;
  const float longest = std::max(worldSize.x, worldSize.z);
  return longest >= kGroundPieceLength && worldSize.y <= kGroundPieceHeight;
}

}  // namespace

void collectWorld(SceneFrame& frame) {
  frame.time = Runtime::get().realTime();
  frame.fog = RenderSettings::fog();
  frame.fogColor = toVec4(RenderSettings::fogColor());
  frame.sky = RenderSettings::skybox();
  const Color& ambient = RenderSettings::ambientLight();
  frame.ambient = glm::vec3(ambient.r, ambient.g, ambient.b);

  if (Camera* cam = Camera::current()) {
    const Transform& t = cam->transform();
    frame.camera.found = true;
    frame.camera.position = t.position();
    frame.camera.rotation = t.rotation();
    frame.camera.fieldOfView = cam->fieldOfView;
    frame.camera.nearClip = std::max(cam->nearClipPlane, 0.01f);
    frame.camera.farClip = std::max(cam->farClipPlane, frame.camera.nearClip + 0.01f);
    frame.camera.background = toVec4(cam->backgroundColor);
  }

  for (Light* light : findObjectsOfType<Light>()) {
    if (!light->isActiveAndEnabled()) continue;
    frame.light.found = true;
    frame.light.direction = light->transform().forward();
    const float i = std::max(light->intensity, 0.0f);
    frame.light.color = glm::vec3(light->color.r, light->color.g, light->color.b) * i;
    break;
  }

  if (!frame.camera.found) return;  // nothing of the world shows without a camera
  for (MeshRenderer* mr : findObjectsOfType<MeshRenderer>()) {
    if (!mr->isActiveAndEnabled() || (mr->mesh == MeshKind::None && !mr->generated)) continue;
    const Transform& t = mr->transform();
    MeshItem item;
    if (mr->generated) {
      // Made by code: the maker chose whether it casts shadows (a road surface does not).
      item.data = mr->generated;
      item.model = t.localToWorld();
      item.material = mr->material;
      item.tint = toVec4(mr->tint);
      item.castShadows = mr->castShadows;
      frame.meshes.push_back(std::move(item));
      continue;
    }
    item.kind = mr->mesh;
    item.size = glm::max(mr->size, glm::vec3(0));
    item.steps = std::max(mr->steps, 1);
    item.model = t.localToWorld();
    item.material = mr->material;
    item.tint = toVec4(mr->tint);
    item.castShadows = mr->castShadows && !isGroundPiece(item.kind, item.size * glm::abs(t.lossyScale()));
    frame.meshes.push_back(std::move(item));
  }
  std::vector<ModelDraw> draws;
  for (ModelRenderer* mr : findObjectsOfType<ModelRenderer>()) {
    if (!mr->isActiveAndEnabled()) continue;
    draws.clear();
    collectModelDraws(*mr, mr->transform().localToWorld(), draws);
    for (const ModelDraw& d : draws) {
      MeshItem item;
      item.kind = MeshKind::None;
      item.data = d.mesh->data;
      item.model = d.model;
      item.material = d.material;
      item.tint = toVec4(mr->tint);
      item.castShadows = mr->castShadows;
      frame.meshes.push_back(std::move(item));
    }
  }
}

}  // namespace bd
