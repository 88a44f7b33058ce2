#pragma once
// SPDX-License-Identifier: Apache-2.0
// What an environment looks like beyond its sky (which MainScript sets): the sun's colour, strength
// and angle, the ambient light, the fog, the track's look and the looks of shared materials (lit
// windows and street lamps at night, sand for the desert ground). EnvironmentLook, on the gameplay
// controller's object, applies the look of the chosen environment, or the stairs look on a stairs
// level, when the scene first runs. EnvironmentDressing, on a level's root, shows each of its
// dressing objects only in the environments listed for it (the far mountains, the trees).
#include "level/materials_handling.h"
#include "platform/core/action_list.h"
#include "platform/core/registry.h"
#include "platform/render/model/render_model.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

// One shared material given another material's properties and a shader.
struct MaterialLook {
  std::shared_ptr<Material> actual;
  std::shared_ptr<Material> look;
  std::string shader;
  static void describe(TypeBuilder<MaterialLook>& t);
};

struct EnvLook {
  Color lightColor{1.0f, 0.96f, 0.9f, 1.0f};
  float lightIntensity = 1.1f;
  Vec3 lightRotation{50.0f, -30.0f, 0.0f};  // degrees: the sun's direction
  Color ambient{0.38f, 0.40f, 0.46f, 1.0f};
  bool fog = true;
  Color fogColor{0.6f, 0.7f, 0.8f, 1.0f};
  std::vector<MaterialLook> looks;
  ActionList OnApply;  // the track's look and anything else the environment asks for
  static void describe(TypeBuilder<EnvLook>& t);
};

class EnvironmentLook : public Behaviour {
 public:
  std::vector<EnvLook> environments;  // by environment number 0..3
  EnvLook stairs;                     // every stairs-mode level
  Ref<Light> sun;

  // The look of environment `env` (of the stairs levels when `stairsLevel`); an environment
  // without a look changes nothing.
  void Apply(int env, bool stairsLevel);
  void onFirstActive() override;
  static void describe(TypeBuilder<EnvironmentLook>& t);

 private:
  void apply(const EnvLook& look);
};

struct EnvObject {
  Ref<SceneObject> object;
  std::vector<int> envs;  // the environments it is shown in
  static void describe(TypeBuilder<EnvObject>& t);
};

class EnvironmentDressing : public Behaviour {
 public:
  std::vector<EnvObject> onlyIn;

  void ShowFor(int env);
  void onCreate() override;  // the level is shown for the first time: the chosen environment
  static void describe(TypeBuilder<EnvironmentDressing>& t);
};

// Registers the environment types (materials handling, looks, dressing).
void registerEnvironmentTypes();

}  // namespace bd
