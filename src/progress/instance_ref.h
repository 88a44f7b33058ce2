#pragma once
// SPDX-License-Identifier: Apache-2.0
// InstanceRef<T>: the class-level `instance` of a type with one live object. It is a weak
// reference, so a registered object that is destroyed (or torn down with its scene without its
// destroy step) reads as null rather than dangling, and nothing has to clear it between runs. It
// reads like the plain pointer callers use: `T* m = T::instance`, `instance == this`,
// `instance = this`, `instance->...`. It also carries the creation and destroy steps that every
// one-object type shares.
#include "platform/core/object.h"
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

  // The creation step: the first object created registers itself and survives scene loads; a later
  // one (a copy that a newly loaded scene brought) removes its own scene object, leaving the
  // registered one as it is. True for the registered object.
  bool claimOrLeave(T& self) {
    if (this->get() && this->get() != &self) {
      SceneObject::destroy(&self.object());
      return false;
    }
    *this = &self;
    self.object().keepAcrossLoads();
    return true;
  }
  // The destroy step: the registered object unregisters (a copy leaves the registration alone).
  void release(const T& self) {
    if (this->get() == &self) this->reset();
  }
};

}  // namespace bd
