// SPDX-License-Identifier: Apache-2.0
#include "platform/core/action_list.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"

namespace bd {

// Calls go through the type and operation pointers resolved by add() or readActionList(); the
// stored names serve the warning and the test for "SceneObject". A call that fails is logged and
// the loop goes on, so one bad action does not hold back the ones after it.
void ActionList::run() const {
  // Copy first: an action may change the list it belongs to (a button rebinding itself).
  const std::vector<Action> actions = m_actions;
  for (const Action& a : actions) {
    // Entries without an operation do occur: readActionList() sizes the list before filling it, so
    // a read that fails at entry 1 of 3 leaves entry 2 blank.
    if (!a.op) continue;
    void* self = nullptr;
    // A static operation is called with a null self, so it runs whether or not a target is set.
    if (!a.op->isStatic) {
      SceneObject* target = a.target.get();
      if (!target) continue;  // the object went away: nothing to do
      if (a.typeName == "SceneObject") {
        self = target;
      } else {
        Behaviour* b = a.type ? target->getBehaviour(*a.type) : nullptr;
        if (!b) continue;
        // The call takes an untyped pointer, so the type itself turns the Behaviour base pointer
        // into the one its operations expect.
        self = a.type->fromBehaviour(b);
      }
    }
    CallResult r = a.op->call(self, a.args);
    if (!r.ok) log::warn("Action " + a.typeName + "." + a.opName + " on '" + a.targetPath + "': " + r.error);
  }
}

// Only the number of arguments is matched against the operation here; unlike readActionList(),
// their types are not checked. A null target is accepted, and run() then skips the action unless
// the operation is static.
bool ActionList::add(SceneObject* target, const std::string& typeName, const std::string& opName,
                     std::vector<nlohmann::json> args) {
  const TypeInfo* type = Registry::get().find(typeName);
  if (!type) return false;
  const OpInfo* op = type->findOp(opName, static_cast<int>(args.size()));
  if (!op) return false;
  Action a;
  a.target = target;
  // The path is kept as text so that a warning can still name the target without going through the
  // reference.
  a.targetPath = target ? target->path() : std::string();
  a.typeName = typeName;
  a.opName = opName;
  a.args = std::move(args);
  a.type = type;
  a.op = op;
  m_actions.push_back(std::move(a));
  return true;
}

// Null reads as an empty list. The old content is cleared first, so a failed read does not bring
// it back and may leave entries partly filled. Within an entry the order matters: the type is
// needed to look up the operation, and the argument count picks among operations of the same name.
bool readActionList(ActionList& list, const Json& j, ReadContext& ctx) {
  list.clear();
  if (j.is_null()) return true;
  if (!j.is_array()) return ctx.fail("expected an action list (a list of {target, type, op, args}), got " + jsonTypeName(j));
  auto& actions = list.actions();
  actions.resize(j.size());  // sized first: deferred targets keep their addresses
  for (std::size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, i);
    const Json& e = j[i];
    if (!e.is_object()) return ctx.fail("an action is an object {target, type, op, args}");
    for (auto it = e.begin(); it != e.end(); ++it)
      if (it.key() != "target" && it.key() != "type" && it.key() != "op" && it.key() != "args") {
        PathScope s2(ctx, it.key());
        return ctx.fail("unknown key '" + it.key() + "' in an action");
      }
    Action& a = actions[i];
    {
      PathScope s2(ctx, "type");
      if (!e.contains("type") || !e["type"].is_string()) return ctx.fail("an action needs a \"type\"");
      a.typeName = e["type"].get<std::string>();
      a.type = Registry::get().find(a.typeName);
      if (!a.type) return ctx.fail("unknown type '" + a.typeName + "'");
    }
    // Missing "args" means no arguments. This is a copy because reference paths in it are
    // rewritten below.
    Json args = e.contains("args") ? e["args"] : Json::array();
    {
      PathScope s2(ctx, "args");
      if (!args.is_array()) return ctx.fail("\"args\" is a list");
    }
    {
      PathScope s2(ctx, "op");
      if (!e.contains("op") || !e["op"].is_string()) return ctx.fail("an action needs an \"op\"");
      a.opName = e["op"].get<std::string>();
      a.op = a.type->findOp(a.opName, static_cast<int>(args.size()));
      if (!a.op) {
        // A second lookup by name alone tells a wrong argument count from an unknown name. With
        // two arguments for a one-argument operation, the message says it takes 1 argument(s), got
        // 2.
        if (const OpInfo* any = a.type->findOp(a.opName))
          return ctx.fail(a.typeName + "." + a.opName + " takes " + std::to_string(any->arity) + " argument(s), got " +
                          std::to_string(args.size()));
        return ctx.fail("unknown operation '" + a.opName + "' of " + a.typeName);
      }
    }
    for (std::size_t n = 0; n < args.size(); ++n) {
      PathScope s2(ctx, "args");
      PathScope s3(ctx, n);
      const ValueType* pt = a.op->params[n];
      if (!pt->check(args[n], ctx)) return false;
      // A relative path in an argument is made absolute now, while the file's root is known.
      if (pt->isRef && args[n].is_string()) args[n] = ctx.absolutePath(args[n].get<std::string>());
    }
    a.args.assign(args.begin(), args.end());
    if (!a.op->isStatic) {
      PathScope s2(ctx, "target");
      if (!e.contains("target")) return ctx.fail("an action on " + a.typeName + " needs a \"target\"");
      const Json& target = e["target"];
      if (!target.is_string()) return ctx.fail("\"target\" is a path");
      a.targetPath = target.get<std::string>();
      if (!Codec<Ref<SceneObject>>::read(a.target, target, ctx)) return false;
      // A SceneObject target is the object itself, so there is no behaviour to look for.
      if (a.typeName != "SceneObject" && !ctx.checkOnly) {
        // The target must carry the behaviour; checked once the file is built.
        const TypeInfo* type = a.type;
        Ref<SceneObject>* targetRef = &a.target;
        ctx.addFixup(ctx.absolutePath(a.targetPath),
                              [type, targetRef](SceneObject* o, std::string& err) {
                                if (!o) {
                                  err = "no such object";
                                  return false;
                                }
                                if (!o->getBehaviour(*type)) {
                                  err = "object has no " + type->name;
                                  return false;
                                }
                                (void)targetRef;
                                return true;
                              });
        // Without deferral the fixups are resolved at once, so a target lacking the behaviour
        // fails this read; otherwise they stay queued in the context.
        if (!ctx.deferred && !ctx.resolveFixups()) return false;
      }
    }
  }
  return true;
}

// Writes the target's current path rather than the stored targetPath, so a target renamed or moved
// since loading is written where it is now. With no live target the key is left out.
Json writeActionList(const ActionList& list) {
  Json out = Json::array();
  for (const Action& a : list.actions()) {
    Json e = {{"type", a.typeName}, {"op", a.opName}, {"args", a.args}};
    if (a.target) e["target"] = a.target->path();
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace bd
