#pragma once
// SPDX-License-Identifier: Apache-2.0
// Action lists are scene data: an ordered list of (target object, behaviour type, operation,
// arguments) that designers set on objects (a finish line's actions, a button's click, a
// countdown's completion). The code only runs them.
#include "platform/core/object.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace bd {

class SceneObject;
struct TypeInfo;
struct OpInfo;

struct Action {
  Ref<SceneObject> target;
  std::string targetPath;  // as written, for messages
  std::string typeName;    // a registered type, or "SceneObject" for the object itself
  std::string opName;
  std::vector<nlohmann::json> args;
  const TypeInfo* type = nullptr;
  const OpInfo* op = nullptr;
};

class ActionList {
 public:
  // Runs every action in order. A target that is gone, or lacks the behaviour, is skipped quietly.
  void run() const;
  bool empty() const { return m_actions.empty(); }
  std::size_t size() const { return m_actions.size(); }
  const std::vector<Action>& actions() const { return m_actions; }
  std::vector<Action>& actions() { return m_actions; }
  // Adds an action from code; false when the type or operation is unknown.
  bool add(SceneObject* target, const std::string& typeName, const std::string& opName,
           std::vector<nlohmann::json> args = {});
  void clear() { m_actions.clear(); }

 private:
  std::vector<Action> m_actions;
};

}  // namespace bd
