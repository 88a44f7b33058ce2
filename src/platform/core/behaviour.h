#pragma once
// SPDX-License-Identifier: Apache-2.0
// Behaviours: the game's code attached to scene objects. The runtime calls their hooks:
//   onCreate       once, the first time the object is active in the hierarchy (even if disabled)
//   onActivate     each time the behaviour becomes enabled and active in the hierarchy
//   onFirstActive  once, just before its first frame
//   onFrame / onLateFrame / onPhysicsStep, trigger and contact reports, onAppPause, onDeactivate,
//   onDestroy (only for behaviours whose onCreate ran).
// Routines (coroutines) end when the object is deactivated or destroyed; delayed calls end only
// when it is destroyed, so they still run on a hidden object.
#include "platform/core/object.h"
#include "platform/core/routine.h"

#include <functional>
#include <string>
#include <typeindex>

namespace bd {

class SceneObject;
class Transform;
class Collider;
struct Contact;
struct TypeInfo;

enum HookBits : unsigned {
  kHookFrame = 1u << 0,
  kHookLateFrame = 1u << 1,
  kHookPhysics = 1u << 2,
  kHookTrigger = 1u << 3,    // one of the trigger reports
  kHookCollision = 1u << 4,  // one of the contact reports
};

class Behaviour : public Object {
 public:
  Behaviour() = default;
  ~Behaviour() override = default;

  SceneObject& object() const { return *m_object; }
  Transform& transform() const;
  const std::string& name() const;
  const TypeInfo* typeInfo() const { return m_type; }
  // The hooks its class overrides (HookBits).
  unsigned hooks() const { return m_hooks; }

  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  // Enabled, created and its object active in the hierarchy.
  bool isActiveAndEnabled() const { return m_active; }

  // Starts a routine owned by this behaviour; it runs at once up to its first wait.
  RoutineHandle startRoutine(Routine routine);
  void stopAllRoutines();
  // Calls fn after `seconds` of game time, even if the object is hidden by then.
  void invoke(float seconds, std::function<void()> fn, std::string name = {});
  // Calls the registered operation `operation` (no arguments) of this behaviour by name.
  void invokeByName(const std::string& operation, float seconds);
  void cancelInvoke(const std::string& name);
  bool isInvoking(const std::string& name) const;

  // Destroys this behaviour at the end of the frame.
  static void destroy(Behaviour* b);

  // Lifecycle hooks.
  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onFirstActive() {}
  virtual void onFrame() {}
  virtual void onLateFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(Contact&) {}
  virtual void onCollisionStay(Contact&) {}
  virtual void onCollisionExit(Contact&) {}
  virtual void onAppPause(bool) {}
  virtual void onDeactivate() {}
  virtual void onDestroy() {}

 private:
  friend class SceneObject;
  friend class Runtime;

  SceneObject* m_object = nullptr;
  const TypeInfo* m_type = nullptr;
  unsigned m_hooks = 0;
  bool m_enabled = true;
  bool m_created = false;
  bool m_active = false;
  bool m_started = false;
  bool m_pendingStart = false;
  bool m_destroyPending = false;
  int m_slot[3] = {-1, -1, -1};  // positions in the runtime's frame, late-frame and physics lists
  int m_routineCount = 0;
};

template <class T>
constexpr unsigned hookMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::onFrame), void (Behaviour::*)()>) m |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::onLateFrame), void (Behaviour::*)()>) m |= kHookLateFrame;
  if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Behaviour::*)()>) m |= kHookPhysics;
  using TriggerHook = void (Behaviour::*)(Collider&);
  if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), TriggerHook> ||
                !std::is_same_v<decltype(&T::onTriggerStay), TriggerHook> ||
                !std::is_same_v<decltype(&T::onTriggerExit), TriggerHook>)
    m |= kHookTrigger;
  using ContactHook = void (Behaviour::*)(Contact&);
  if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), ContactHook> ||
                !std::is_same_v<decltype(&T::onCollisionStay), ContactHook> ||
                !std::is_same_v<decltype(&T::onCollisionExit), ContactHook>)
    m |= kHookCollision;
  return m;
}

const TypeInfo* findTypeInfoById(std::type_index id);
template <class T>
const TypeInfo* findTypeInfo() {
  return findTypeInfoById(std::type_index(typeid(T)));
}

}  // namespace bd
