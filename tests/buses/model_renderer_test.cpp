// SPDX-License-Identifier: Apache-2.0
// Scene files naming models: a model renderer draws a whole model where the file puts each node,
// or one node in its own object's frame; a model it cannot read, a node it does not have or a
// file outside the scene's folder fails the load with the file named.
#include "tiny_glb.h"

#include "../core/core_fixture.h"

#include "platform/core/scene_loader.h"
#include "platform/render/model/model_renderer.h"
#include "platform/render/scene/scene_frame.h"

#include <glm/geometric.hpp>

#include <fstream>

namespace bd {
namespace {

class ModelRendererTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    registerRenderModel();
    // A folder of its own: the scene, its model and, one level up, a model it may not name.
    dir = std::filesystem::path(::testing::TempDir()) / ("models." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scene");
    test::writeFile(dir / "scene" / "tiny.glb", test::Tiny().bytes());
    test::writeFile(dir / "outside.glb", test::Tiny().bytes());
  }
  void TearDown() override {
    CoreTest::TearDown();
    ModelLibrary::clear();
    std::filesystem::remove_all(dir);
  }
  // Loads a scene with one object "Thing" at (10, 0, 0), turned a quarter round, showing `model`.
  bool load(const std::string& model, std::string& error) {
    const std::string json = R"({"objects": [
      {"name": "Camera", "behaviours": [{"type": "Camera"}]},
      {"name": "Thing", "position": [10, 0, 0], "rotation": [0, 90, 0],
       "behaviours": [{"type": "ModelRenderer", "fields": {"model": ")" + model + R"(", "tint": [1, 0.5, 0.5, 1]}}]}]})";
    const auto file = dir / "scene" / "scene.json";
    std::ofstream(file) << json;
    return SceneManager::get().loadFile(file, "Test", 0, &error);
  }
  std::filesystem::path dir;
};

TEST_F(ModelRendererTest, AWholeModelIsDrawnWhereTheFilePutsEachNode) {
  std::string error;
  ASSERT_TRUE(load("tiny.glb", error)) << error;
  frames(1);
  const ModelRenderer* mr = findObject("Thing")->getBehaviour<ModelRenderer>();
  ASSERT_NE(mr->model.model, nullptr);
  EXPECT_EQ(mr->model.node, -1);
  SceneFrame frame;
  collectWorld(frame);
  ASSERT_EQ(frame.meshes.size(), 1u);  // the one triangle of the node "Lamp"
  const MeshItem& item = frame.meshes[0];
  EXPECT_EQ(item.data, mr->model.model->meshes[0].data);
  EXPECT_EQ(item.material, mr->model.model->materials[0]);
  EXPECT_EQ(item.tint, glm::vec4(1, 0.5f, 0.5f, 1));
  // The lamp stands at (-1, 2, 3) in the model, which the object turns a quarter round and moves.
  const glm::vec3 at = glm::vec3(item.model[3]);
  EXPECT_LT(glm::distance(at, glm::vec3(10 + 3, 2, 1)), 1e-4f) << at.x << " " << at.y << " " << at.z;
}

TEST_F(ModelRendererTest, ANodeIsDrawnInItsObjectsOwnFrame) {
  std::string error;
  ASSERT_TRUE(load("tiny.glb#Lamp", error)) << error;
  frames(1);
  const ModelRenderer* mr = findObject("Thing")->getBehaviour<ModelRenderer>();
  EXPECT_EQ(mr->model.node, 1);
  std::vector<ModelDraw> draws;
  collectModelDraws(*mr, glm::mat4(1), draws);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].model, glm::mat4(1));  // its place in the file is left to the object
  // A hidden object draws nothing.
  findObject("Thing")->setActive(false);
  SceneFrame frame;
  collectWorld(frame);
  EXPECT_TRUE(frame.meshes.empty());
}

TEST_F(ModelRendererTest, BadModelNamesFailTheLoadWithTheFileNamed) {
  struct Case {
    const char* model;
    const char* says;
  };
  const Case cases[] = {
      {"missing.glb", "missing.glb: cannot be read"},
      {"tiny.glb#Wheel", "model 'tiny.glb' has no node 'Wheel'"},
      {"tiny.glb#", "names no node"},
      {"tiny.gltf", "a model is a .glb file"},
      {"../outside.glb", "outside the assets folder"},
      {"/etc/hostname.glb", "outside the assets folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    std::string error;
    EXPECT_FALSE(load(c.model, error));
    EXPECT_NE(error.find("scene.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace bd
