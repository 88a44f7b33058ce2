#pragma once
// SPDX-License-Identifier: Apache-2.0
// Draws a model read from a .glb file at its object's transform: the whole model, or one named
// node of it. In a scene file the part is written as the file, relative to the scene file that
// names it, optionally followed by '#' and a node:
//   {"type": "ModelRenderer", "fields": {"model": "../../models/city_bus.glb#WheelFL"}}
// A whole model is drawn with every node where the file puts it. A node is drawn in its own frame
// (its own place in the file is left to the object), with the nodes below it where the file puts
// them: the object moves it, so a wheel object can turn and steer its wheel. A file that cannot be
// read, or a node it does not have, fails the scene's load with the file named.
#include "platform/render/model/model_asset.h"

namespace bd {

struct ModelPart {
  std::shared_ptr<const ModelAsset> model;
  int node = -1;          // -1: the whole model
  std::string reference;  // as the scene file wrote it
};

template <>
struct Codec<ModelPart> {
  static constexpr const char* name = "model";
  static bool read(ModelPart& v, const Json& j, ReadContext& ctx);
  static Json write(const ModelPart& v);
};

class ModelRenderer : public Behaviour {
 public:
  ModelPart model;
  Color tint{1, 1, 1, 1};  // multiplies every material's colour
  bool castShadows = true;
  static void describe(TypeBuilder<ModelRenderer>& t);
};

// Each mesh a model renderer draws, with where it goes in the world (the object's transform times
// the mesh's place in the part) and its material.
struct ModelDraw {
  const ModelMesh* mesh = nullptr;
  glm::mat4 model{1};
  std::shared_ptr<Material> material;
};
void collectModelDraws(const ModelRenderer& renderer, const glm::mat4& objectToWorld, std::vector<ModelDraw>& out);

}  // namespace bd
