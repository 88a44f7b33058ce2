// SPDX-License-Identifier: Apache-2.0
#include "platform/core/registry.h"

#include "platform/core/installed.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace bd {

// Answers lookups of registered types, enums and scene file sections, and finds live behaviours by
// type. Searches for a field or operation start at the type itself and climb its base chain, so a
// derived entry hides a base entry of the same name. The registry owns the type records, so
// pointers to them must not outlive it.
std::string FieldInfo::kindName() const { return type ? type->name : std::string("property"); }

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const FieldInfo& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::findOp(std::string_view n, int arity) const {
  // An arity mismatch doesn't end the search: a two-argument request passes over a one-argument
  // operation of that name and goes on into the bases.
  for (const TypeInfo* t = this; t; t = t->base)
    for (const OpInfo& o : t->ops)
      if (o.name == n && (arity < 0 || static_cast<int>(o.arity) == arity)) return &o;
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  // Compares addresses, which works because add() keeps one record per C++ type in a registry. A
  // type counts as its own kind.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

const std::string* EnumInfo::nameOf(int v) const {
  // When two names share a value, the one listed first is returned.
  for (const auto& [n, x] : values)
    if (x == v) return &n;
  return nullptr;
}

bool EnumInfo::valueOf(std::string_view n, int& out) const {
  for (const auto& [name, x] : values)
    if (name == n) {
      // Written only on a match; an unknown name leaves the caller's value as it was.
      out = x;
      return true;
    }
  return false;
}

namespace {
Installed<Registry> g_registry;  // made by the engine
}  // namespace

Registry& Registry::get() { return *g_registry; }

EnginePart Registry::enginePart() {
  // Filled through this local pointer because get() reads g_registry, which doesn't hold it yet.
  // Behaviour has to precede other behaviours, as add() looks it up for their base pointer.
  std::unique_ptr<Registry> reg(new Registry());
  // The base of every behaviour, and the scene object itself as a target of actions.
  TypeInfo& b = reg->add<Behaviour>("Behaviour");
  TypeBuilder<Behaviour>(b).property("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
  TypeInfo& o = reg->add<SceneObject>("SceneObject");
  TypeBuilder<SceneObject>(o).op("SetActive", &SceneObject::setActive);
  return g_registry.adopt(std::move(reg));
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = m_byName.find(std::string(name));
  return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? nullptr : it->second;
}

const EnumInfo* Registry::findEnum(std::type_index id) const {
  auto it = m_enums.find(id);
  return it == m_enums.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : m_types) out.push_back(t.get());
  return out;
}

const Registry::SectionHandler* Registry::section(std::string_view key) const {
  // The map's transparent comparator accepts the string_view directly, without building a string.
  auto it = m_sections.find(key);
  return it == m_sections.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::sectionNames() const {
  std::vector<std::string> out;
  for (const auto& [key, handler] : m_sections) out.push_back(key);
  return out;
}

const TypeInfo* findTypeInfoById(std::type_index id) { return Registry::get().find(id); }

Behaviour* findBehaviourOfType(const TypeInfo& type, bool includeInactive) {
  // The first pass takes active objects in every loaded scene, so an active match in the second
  // scene beats an inactive one in the first.
  for (int pass = 0; pass < (includeInactive ? 2 : 1); ++pass) {
    for (Scene* s : SceneManager::get().loadedScenes()) {
      Behaviour* found = nullptr;
      s->forEachObject([&](SceneObject& o) {
        // Returning ends only this callback, not the walk, so the check on `found` keeps the first
        // match.
        if (found || o.destroyPending()) return;
        if (pass == 0 && !o.activeInHierarchy()) return;
        found = o.getBehaviour(type);
      });
      if (found) return found;
    }
  }
  return nullptr;
}

}  // namespace bd
