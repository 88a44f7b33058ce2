#pragma once
// SPDX-License-Identifier: Apache-2.0
// What one frame shows, read from the render model and the UI model: the camera, the light, the
// sky and fog, every mesh to draw and the UI back to front. Plain data, so it can be checked
// without a GL context. This header stays clear of the renderer's and the UI model's own headers
// (the two define layout names of their own and cannot share a source file), so code on either
// side can include it.
#include "platform/render/mesh_builder.h"
#include "platform/render/model/render_model.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <vector>

namespace bd {

struct CameraView {
  bool found = false;  // false: no enabled camera in the loaded scenes, only the UI is drawn
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;  // degrees, vertical
  float nearClip = 0.3f;   // metres
  float farClip = 1000;    // metres; the fog ends here
  glm::vec4 background{0.2f, 0.3f, 0.45f, 1};
};

struct LightView {
  bool found = false;          // false: the renderer's default sun
  glm::vec3 direction{0, -1, 0};  // the way the light travels: the light object's forward
  glm::vec3 color{1};             // colour times intensity
};

struct MeshItem {
  MeshKind kind = MeshKind::Box;
  // A mesh given as data (made by code, or read from a model file), drawn instead of the kind at
  // its own size.
  std::shared_ptr<const MeshData> data;
  glm::vec3 size{1};  // metres
  int steps = 8;      // stairs only
  glm::mat4 model{1};  // the object's place in the world, without the mesh's size
  std::shared_ptr<Material> material;  // null: plain white
  glm::vec4 tint{1};
  bool castShadows = true;
};

// The fill of an image as the UI model names it; None for an image that is not of the filled type.
enum class UiFillKind { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct UiItem {
  enum class Kind { Image, RawImage, Text, Blur };
  Kind kind = Kind::Image;
  float x = 0, y = 0, width = 0, height = 0;  // reference units, top-left origin, y down
  glm::vec4 color{1};                          // the graphic's colour times its button tint
  std::shared_ptr<TextureAsset> texture;       // images: sprite or texture; none is plain colour
  UiFillKind fill = UiFillKind::None;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;  // 0..1
  // Degrees, clockwise on screen about the rect's centre: the object's roll (its z angle) turns
  // a graphic counter-clockwise, as angles turn in a drawing with y up.
  float rotation = 0;
  std::string text;
  float fontSize = 28;  // reference units
  int alignment = 4;    // 0..8: upper, middle, lower rows of left, centre, right
  bool bold = false;
  float distortion = 1.25f;  // blur only: how far the blur spreads
};

struct SceneFrame {
  CameraView camera;
  LightView light;
  std::shared_ptr<Material> sky;  // the scene's sky material, or none
  bool fog = true;
  glm::vec4 fogColor{0.6f, 0.7f, 0.8f, 1};
  glm::vec3 ambient{0.38f, 0.40f, 0.46f};
  double time = 0;  // real seconds since start, for the animated looks
  std::vector<MeshItem> meshes;
  std::vector<UiItem> ui;
};

// The 3-D part of the frame: the current camera, the first active light, the sky, fog and every
// enabled mesh and model renderer of an active object.
void collectWorld(SceneFrame& frame);
// The UI part: every graphic of the active canvases, back to front.
void collectUi(SceneFrame& frame);
inline SceneFrame collectSceneFrame() {
  SceneFrame f;
  collectWorld(f);
  collectUi(f);
  return f;
}

}  // namespace bd
