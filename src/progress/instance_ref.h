#pragma once
// InstanceRef<T>: the class-level `instance` of a type with one live object. It is a weak
// reference, so a registered object that is destroyed (or torn down with its scene without its
// destroy step) reads as null rather than dangling, and nothing has to clear it between runs. It
// reads like the plain pointer callers use: `T* m = T::instance`, `instance == this`,
// `instance = this`, `instance->...`.
#include "platform/core/object.h"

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
};

}  // namespace bd
