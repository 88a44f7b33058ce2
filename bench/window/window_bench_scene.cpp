// SPDX-License-Identifier: Apache-2.0
#include "window_bench_scene.h"

#include <filesystem>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/model/render_model.h"
#include "platform/ui/ui.h"

namespace bd::bench {

// Loads the window test scene from the source tree, adds `props` meshes that share one material,
// and runs one frame. A failed load returns false before any prop is made.
bool loadTestScene(int props) {
  registerUiModel();
  SceneManager::get().shutdown();
  std::string error;
  if (!SceneManager::get().loadFile(std::filesystem::path(BD_SOURCE_DIR) / "tests/window/data/window_scene.json",
                                    "WindowBench", 0, &error)) {
    return false;
  }
  auto concrete = std::make_shared<Material>("WindowBenchConcrete");
  concrete->setShader("Standard");
  concrete->setTexture("_MainTex", Assets<Texture2D>::find("concrete"));
  for (int i = 0; i < props; ++i) {
    SceneObject* o = SceneObject::create("Prop " + std::to_string(i));
    // Twelve to a row, x from -22 to 22: prop 13 stands at x = -18, z = 17.
    const float x = static_cast<float>(i % 12) * 4.0f - 22.0f;
    const float z = 12.0f + static_cast<float>(i / 12) * 5.0f;
    o->transform().setPosition({x, 1.5f, z});
    auto* mr = o->addBehaviour<MeshRenderer>();
    // A few shapes and sizes, as a level's props and track pieces vary.
    mr->mesh = i % 3 == 0 ? MeshKind::Cylinder : (i % 3 == 1 ? MeshKind::Box : MeshKind::Wedge);
    // Shape repeats every 3 props and width every 4, so both repeat every 12, the row length: each
    // column holds one form.
    mr->size = glm::vec3(1.0f + static_cast<float>(i % 4) * 0.5f, 3.0f, 1.5f);
    mr->material = concrete;
  }
  // BM_ReadSceneIntoFrame runs no frame itself before collecting the scene.
  Runtime::get().frame();
  return true;
}

}  // namespace bd::bench
