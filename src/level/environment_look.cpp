// SPDX-License-Identifier: Apache-2.0
#include "level/environment_look.h"

#include "level/level_data.h"
#include "platform/core/scene_object.h"
#include "progress/data_storage.h"

#include <algorithm>

namespace bd {

// Writes a stored look into the sun, the global render settings and the listed materials, and
// switches dressing objects by environment number. EnvironmentLook::Apply picks an EnvLook and the
// private apply writes it, while EnvironmentDressing works on its own through ShowFor. Both read
// the chosen environment from DataStorage once at their start, so a later change of choice shows
// only when Apply or ShowFor is called again.
void MaterialLook::describe(TypeBuilder<MaterialLook>& t) {
  t.field("actual", &MaterialLook::actual).field("look", &MaterialLook::look).field("shader", &MaterialLook::shader);
}

void EnvLook::describe(TypeBuilder<EnvLook>& t) {
  t.field("lightColor", &EnvLook::lightColor)
      .field("lightIntensity", &EnvLook::lightIntensity)
      .field("lightRotation", &EnvLook::lightRotation)
      .field("ambient", &EnvLook::ambient)
      .field("fog", &EnvLook::fog)
      .field("fogColor", &EnvLook::fogColor)
      .field("looks", &EnvLook::looks)
      .field("OnApply", &EnvLook::OnApply);
}

// A missing sun skips only the light; the rest of the look still applies. OnApply runs last, so
// its actions can override what was set before them.
void EnvironmentLook::apply(const EnvLook& look) {
  if (Light* light = sun.get()) {
    light->color = look.lightColor;
    light->intensity = look.lightIntensity;
    light->transform().setEulerAngles(look.lightRotation);
  }
  RenderSettings::ambientLight() = look.ambient;
  RenderSettings::fog() = look.fog;
  RenderSettings::fogColor() = look.fogColor;
  for (const MaterialLook& m : look.looks) applyMaterialLook(m.actual.get(), m.look.get(), m.shader);
  look.OnApply.run();
}

// The stairs flag wins before env is examined, so any env value will do on a stairs level.
void EnvironmentLook::Apply(int env, bool stairsLevel) {
  if (stairsLevel) {
    apply(stairs);
    return;
  }
  // The sign is tested before the cast, since -1 as a size_t would be a huge index. An env past
  // the end of the list leaves the current look standing.
  if (env >= 0 && env < static_cast<int>(environments.size())) apply(environments[static_cast<std::size_t>(env)]);
}

// Levels numbered below kFirstSimpleLevel take the stairs look.
void EnvironmentLook::onFirstActive() { Apply(DataStorage::Current_Env(), DataStorage::current_level < kFirstSimpleLevel); }

void EnvironmentLook::describe(TypeBuilder<EnvironmentLook>& t) {
  t.field("environments", &EnvironmentLook::environments)
      .field("stairs", &EnvironmentLook::stairs)
      .field("sun", &EnvironmentLook::sun)
      .op("Apply", &EnvironmentLook::Apply);
}

void EnvObject::describe(TypeBuilder<EnvObject>& t) {
  t.field("object", &EnvObject::object).field("envs", &EnvObject::envs);
}

// Sets each listed object both ways, so it can be called again for another environment: with envs
// 0 and 2, env 1 hides the object and env 2 shows it. An empty envs list hides it everywhere, and
// objects not in onlyIn are left alone.
void EnvironmentDressing::ShowFor(int env) {
  for (const EnvObject& e : onlyIn)
    if (SceneObject* o = e.object.get()) o->setActive(std::find(e.envs.begin(), e.envs.end(), env) != e.envs.end());
}

void EnvironmentDressing::onCreate() { ShowFor(DataStorage::Current_Env()); }

void EnvironmentDressing::describe(TypeBuilder<EnvironmentDressing>& t) {
  t.field("onlyIn", &EnvironmentDressing::onlyIn).op("ShowFor", &EnvironmentDressing::ShowFor);
}

void registerEnvironmentTypes() {
  Registry& r = Registry::get();
  r.add<TrackMaterialInfo>("TrackMaterialInfo");
  r.add<MaterialsHandling>("MaterialsHandling");
  r.add<MaterialLook>("MaterialLook");
  r.add<EnvLook>("EnvLook");
  r.add<EnvironmentLook>("EnvironmentLook");
  r.add<EnvObject>("EnvObject");
  r.add<EnvironmentDressing>("EnvironmentDressing");
}

}  // namespace bd
