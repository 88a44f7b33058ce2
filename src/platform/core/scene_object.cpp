// SPDX-License-Identifier: Apache-2.0
#include "platform/core/scene_object.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <algorithm>

namespace bd {

// Keeps the object tree, in which a root is owned by its scene's list and a child by its parent's.
// Creation and keepAcrossLoads both go through attachTo, which stores the owning pointer, updates
// the scene pointer and then works out the active state again. setActive makes the same
// comparison, and both report only a real change to Runtime, without writing m_activeInHierarchy
// here.
SceneObject::SceneObject(std::string name) : m_name(std::move(name)), m_transform(*this) {}

// Clearing in the body frees the children before this object's behaviours; plain member
// destruction runs in reverse declaration order and would free the behaviours first.
SceneObject::~SceneObject() {
  markDead();
  m_children.clear();
  m_behaviours.clear();
}

SceneObject* SceneObject::create(std::string name, Scene* scene) {
  if (!scene) scene = SceneManager::get().activeScene();
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->attachTo(nullptr, scene, std::move(obj));
  return raw;
}

SceneObject* SceneObject::create(std::string name, Transform* parent) {
  if (!parent) return create(std::move(name), static_cast<Scene*>(nullptr));
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  raw->attachTo(parent->object(), parent->object()->m_scene, std::move(obj));
  return raw;
}

void SceneObject::destroy(SceneObject* object) {
  if (object) Runtime::get().scheduleDestroy(*object);
}

void SceneObject::destroyImmediate(SceneObject* object) {
  if (object) Runtime::get().destroyNow(*object);
}

void SceneObject::setActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  // A root has no parent to ask, so its scene being live stands in. Under an inactive parent,
  // setActive(true) only records the flag: now stays false and Runtime is not called.
  const bool parentActive = m_parent ? m_parent->m_activeInHierarchy : (m_scene && m_scene->m_live);
  const bool now = active && parentActive;
  if (now == m_activeInHierarchy) return;
  if (now)
    Runtime::get().objectBecameActive(*this);
  else
    Runtime::get().objectBecameInactive(*this);
}

std::string SceneObject::path() const {
  std::string p = m_name;
  for (const SceneObject* o = m_parent; o; o = o->m_parent) p = o->m_name + "/" + p;
  return p;
}

SceneObject* SceneObject::findChild(std::string_view relativePath) const {
  const SceneObject* cur = this;
  std::size_t start = 0;
  // For "a/b" start goes 0, 2, 4 and the loop ends past size 3. Empty parts are skipped, so "a//b"
  // equals "a/b" and an empty path yields this object.
  while (start <= relativePath.size()) {
    std::size_t slash = relativePath.find('/', start);
    if (slash == std::string_view::npos) slash = relativePath.size();
    const std::string_view part = relativePath.substr(start, slash - start);
    if (!part.empty()) {
      const SceneObject* next = nullptr;
      // The first child of that name is taken for good: if a later namesake holds the rest of the
      // path, the result is still null.
      for (const auto& c : cur->m_children)
        if (c->m_name == part) {
          next = c.get();
          break;
        }
      if (!next) return nullptr;
      cur = next;
    }
    start = slash + 1;
  }
  return const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::findDescendant(std::string_view name) const {
  for (const auto& c : m_children) {
    if (c->m_name == name) return c.get();
    if (SceneObject* d = c->findDescendant(name)) return d;
  }
  return nullptr;
}

void SceneObject::forEachDescendant(const std::function<void(SceneObject&)>& fn) {
  // fn must not add or remove children in a list being walked, as that invalidates the iteration.
  for (auto& c : m_children) {
    fn(*c);
    c->forEachDescendant(fn);
  }
}

void SceneObject::keepAcrossLoads() {
  Scene* persistent = SceneManager::get().persistentScene();
  if (m_scene == persistent && !m_parent) return;
  // Read before detaching, while the old parent still counts, and written back once the object is
  // a root; scale is not restored.
  const Vec3 wp = m_transform.position();
  const Quat wr = m_transform.rotation();
  auto self = detachFromOwner();
  attachTo(nullptr, persistent, std::move(self));
  m_transform.setPosition(wp);
  m_transform.setRotation(wr);
}

Behaviour* SceneObject::addBehaviour(const TypeInfo& type) {
  if (!type.addTo) return nullptr;
  return type.addTo(*this);
}

Behaviour* SceneObject::getBehaviour(const TypeInfo& type) const {
  for (const auto& b : m_behaviours)
    if (!b->m_destroyPending && b->m_type && b->m_type->isA(type)) return b.get();
  return nullptr;
}

Behaviour* SceneObject::attach(std::unique_ptr<Behaviour> b, const TypeInfo* type, unsigned hooks) {
  Behaviour* raw = b.get();
  raw->m_object = this;
  raw->m_type = type;
  raw->m_hooks = hooks;
  m_behaviours.push_back(std::move(b));
  // On an inactive object the behaviour is only stored. Object, type and hooks are set first
  // because Runtime receives it here.
  if (m_activeInHierarchy) Runtime::get().createBehaviour(*raw);
  return raw;
}

// The object must be in its owner's list, as the search result is used unchecked. m_scene keeps
// the old scene, which lets attachTo detect a change of scene.
std::unique_ptr<SceneObject> SceneObject::detachFromOwner() {
  auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
  m_parent = nullptr;
  return self;
}

void SceneObject::attachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self, int index) {
  m_parent = parent;
  m_transform.markChanged();
  auto& list = parent ? parent->m_children : scene->m_roots;
  // With three entries, index 0 inserts in front, while -1 or 4 appends.
  if (index < 0 || index > static_cast<int>(list.size()))
    list.push_back(std::move(self));
  else
    list.insert(list.begin() + index, std::move(self));
  // The whole subtree gets its new scene before Runtime hears of any change in activity.
  if (m_scene != scene) setSceneRecursive(scene);
  const bool parentActive = parent ? parent->m_activeInHierarchy : (scene && scene->m_live);
  const bool now = m_activeSelf && parentActive;
  if (now != m_activeInHierarchy) {
    if (now)
      Runtime::get().objectBecameActive(*this);
    else
      Runtime::get().objectBecameInactive(*this);
  }
}

void SceneObject::setSceneRecursive(Scene* scene) {
  m_scene = scene;
  for (auto& c : m_children) c->setSceneRecursive(scene);
}

}  // namespace bd
