#pragma once
// SPDX-License-Identifier: Apache-2.0
// Calls into behaviours of other subsystems that this one only knows by their registered names
// (a level's environment dresser, a mirroring link on a panel). When the type, the behaviour or the
// operation is absent the call does nothing and says so by returning false.
#include "platform/core/registry.h"

#include <string_view>
#include <vector>

namespace bd {

// Runs `op` of the behaviour of registered type `typeName` on `object`.
bool callRegisteredOp(SceneObject* object, std::string_view typeName, std::string_view op,
                      std::vector<Json> args = {});

// The object held in an object-reference field of the behaviour of type `typeName` on `object`.
SceneObject* registeredRefField(SceneObject* object, std::string_view typeName, std::string_view field);

}  // namespace bd
