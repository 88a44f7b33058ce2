#pragma once
// SPDX-License-Identifier: Apache-2.0
// Scene objects: a name, a tag, a layer, an active flag, a transform, an ordered list of behaviours
// and ordered children. An object is active in the hierarchy when it and all its parents are active
// and its scene is loaded.
#include "platform/core/behaviour.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bd {

class Scene;
struct TypeInfo;

class SceneObject final : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  // Creates an empty object at the root of the active scene (or of `scene`).
  static SceneObject* create(std::string name, Scene* scene = nullptr);
  static SceneObject* create(std::string name, Transform* parent);
  // Destroys the object with its children at the end of the frame.
  static void destroy(SceneObject* object);
  // Destroys at once (no deferral); used by scene unloads and tests.
  static void destroyImmediate(SceneObject* object);

  const std::string& name() const { return m_name; }
  void setName(std::string n) { m_name = std::move(n); }
  const std::string& tag() const { return m_tag; }
  void setTag(std::string t) { m_tag = std::move(t); }
  bool compareTag(std::string_view t) const { return m_tag == t; }
  int layer() const { return m_layer; }
  void setLayer(int layer) { m_layer = (layer < 0 || layer > 31) ? 0 : layer; }

  Transform& transform() { return m_transform; }
  const Transform& transform() const { return m_transform; }

  bool activeSelf() const { return m_activeSelf; }
  bool activeInHierarchy() const { return m_activeInHierarchy; }
  void setActive(bool active);
  bool destroyPending() const { return m_destroyPending; }

  Scene* scene() const { return m_scene; }
  SceneObject* parent() const { return m_parent; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }
  // Path from the scene root: names joined by '/'.
  std::string path() const;
  // Finds a descendant by a relative path ("Panel/Button").
  SceneObject* findChild(std::string_view relativePath) const;
  // Depth-first search of the descendants for a name.
  SceneObject* findDescendant(std::string_view name) const;
  void forEachDescendant(const std::function<void(SceneObject&)>& fn);

  // Moves the object (to the root of) the set of objects that survive scene loads.
  void keepAcrossLoads();

  template <class T>
  T* addBehaviour();
  Behaviour* addBehaviour(const TypeInfo& type);

  template <class T>
  T* getBehaviour() const {
    for (const auto& b : m_behaviours)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !b->m_destroyPending) return t;
    return nullptr;
  }
  Behaviour* getBehaviour(const TypeInfo& type) const;
  template <class T>
  std::vector<T*> getBehaviours() const {
    std::vector<T*> out;
    for (const auto& b : m_behaviours)
      if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }
  // On this object or its descendants (active ones only unless includeInactive).
  template <class T>
  T* getBehaviourInChildren(bool includeInactive = false) {
    if (includeInactive || m_activeInHierarchy)
      if (T* t = getBehaviour<T>()) return t;
    for (auto& c : m_children)
      if (T* t = c->getBehaviourInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  T* getBehaviourInParent() {
    for (SceneObject* o = this; o; o = o->m_parent)
      if (T* t = o->getBehaviour<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return m_behaviours; }

 private:
  friend class Transform;
  friend class Runtime;
  friend class Scene;
  friend class SceneLoader;
  friend class SceneManager;

  Behaviour* attach(std::unique_ptr<Behaviour> b, const TypeInfo* type, unsigned hooks);
  std::unique_ptr<SceneObject> detachFromOwner();
  void attachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self, int index = -1);
  void setSceneRecursive(Scene* scene);

  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = false;
  bool m_destroyPending = false;
  bool m_freeing = false;  // hooks done, leaving its list in the runtime's sweep
  Scene* m_scene = nullptr;
  SceneObject* m_parent = nullptr;
  Transform m_transform;
  std::vector<std::unique_ptr<SceneObject>> m_children;
  std::vector<std::unique_ptr<Behaviour>> m_behaviours;
};

// Shows or hides the object behind a reference; an empty reference does nothing.
inline void setActive(const Ref<SceneObject>& o, bool active) {
  if (SceneObject* obj = o.get()) obj->setActive(active);
}

template <class T>
T* SceneObject::addBehaviour() {
  static_assert(std::is_base_of_v<Behaviour, T>);
  return static_cast<T*>(attach(std::make_unique<T>(), findTypeInfo<T>(), hookMaskOf<T>()));
}

}  // namespace bd
