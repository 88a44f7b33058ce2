// SPDX-License-Identifier: Apache-2.0
#include "level/scene_calls.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace bd {
namespace {

// Resolves a behaviour by its registered type name, then calls an operation on it or reads an
// object reference from it. Both entry points go through find(), whose empty Target covers a null
// object, an unknown or non-behaviour type, and an object lacking that behaviour.
struct Target {
  const TypeInfo* type = nullptr;
  void* self = nullptr;
};

Target find(SceneObject* object, std::string_view typeName) {
  if (!object) return {};
  const TypeInfo* type = Registry::get().find(typeName);
  if (!type || !type->isBehaviour) return {};
  Behaviour* b = object->getBehaviour(*type);
  if (!b) return {};
  return {type, type->fromBehaviour(b)};
}

}  // namespace

bool callRegisteredOp(SceneObject* object, std::string_view typeName, std::string_view op,
                      std::vector<Json> args) {
  const Target target = find(object, typeName);
  if (!target.self) return false;
  const OpInfo* info = target.type->findOp(op, static_cast<int>(args.size()));
  if (!info) return false;
  const CallResult result = info->call(target.self, args);
  if (!result.ok) log::warn(std::string(typeName) + "." + std::string(op) + ": " + result.error);
  return result.ok;
}

SceneObject* registeredRefField(SceneObject* object, std::string_view typeName, std::string_view field) {
  const Target target = find(object, typeName);
  if (!target.self) return nullptr;
  const FieldInfo* info = target.type->findField(field);
  // The type check has to precede the cast below: reading a field of another type as a Ref would
  // be undefined behaviour.
  if (!info || !info->address || info->type != valueTypeOf<Ref<SceneObject>>()) return nullptr;
  return static_cast<Ref<SceneObject>*>(info->address(target.self))->get();
}

}  // namespace bd
