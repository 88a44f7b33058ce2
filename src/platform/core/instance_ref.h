#pragma once
// SPDX-License-Identifier: Apache-2.0
// InstanceRef<T>: the class-level `instance` of a type with one live object, and the one rule for
// objects kept across scene loads.
//
// The reference is weak: a registered object that is destroyed (or torn down with its scene
// without its destroy step) reads as null rather than dangling, and nothing has to clear it
// between runs. It reads like the plain pointer callers use: `T* m = T::instance`,
// `instance == this`, `instance = this`, `instance->...`.
//
// The rule for a kept object ("one of me"), in claimOrLeave: the first object created registers
// itself and survives scene loads; a later one (a copy that a newly loaded scene brought) writes
// "Destroy duplicate instance" to the log and removes its own scene object at the end of the
// frame, leaving the registered one as it is. A copy's later hooks still run before it goes (the
// runtime activates what it created), so a kept type starts its work only where isRegistered()
// holds. Every kept type and every type with one live object reaches it through this reference;
// the handlers a copy subscribed go with it (platform/core/event.h).
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <cstddef>

namespace bd {

template <class T>
class InstanceRef : public Ref<T> {
 public:
  using Ref<T>::Ref;
  InstanceRef& operator=(T* p) {
    Ref<T>::operator=(Ref<T>(p));
    return *this;
  }
  operator T*() const { return this->get(); }
  friend bool operator==(const InstanceRef& a, T* b) { return a.get() == b; }
  friend bool operator==(const InstanceRef& a, const T* b) { return a.get() == b; }
  friend bool operator==(const InstanceRef& a, std::nullptr_t) { return a.get() == nullptr; }
  // For the registry, which lists the field as a plain reference.
  Ref<T>* asRef() { return this; }

  // The creation step of a kept object: true for the registered object, which now survives scene
  // loads; a copy leaves (see above) and gets false.
  bool claimOrLeave(T& self) {
    if (this->get() && this->get() != &self) {
      leave(self);
      return false;
    }
    *this = &self;
    self.object().keepAcrossLoads();
    return true;
  }
  // A copy's way out: the log line, and its scene object removed at the end of the frame.
  static void leave(T& self) {
    log::info("Destroy duplicate instance");
    SceneObject::destroy(&self.object());
  }
  bool isRegistered(const T& self) const { return this->get() == &self; }
  // The destroy step: the registered object unregisters (a copy leaves the registration alone).
  void release(const T& self) {
    if (this->get() == &self) this->reset();
  }
  // The registered object while it is not on its way out, else the first one the loaded scenes
  // hold (registered from then on); null when there is none.
  T* registeredOrFound(bool includeInactive) {
    if (T* live = this->get(); live && !live->object().destroyPending()) return live;
    *this = findObjectOfType<T>(includeInactive);
    return this->get();
  }
};

}  // namespace bd
