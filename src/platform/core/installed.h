#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the process-wide objects of the platform are reached. The engine (platform/engine) makes
// every one of them, in the order its header states, and installs each in its slot; X::get()
// reads the slot, so call sites never change. A slot is a plain pointer, constant-initialised:
// it is there before any static object is made and after every one has gone, and it holds
// nothing itself. Asking a slot with no engine running stops the program with a line naming the
// object asked for (every program makes its engine first: the game's App, the tests' and the
// benchmarks' mains, the fuzz targets).
//
// An EnginePart is what the engine keeps of one object: letting it go destroys the object and
// puts back what the slot held before (an engine made inside another, as a test's App is,
// leaves the outer one as it was).
#include <functional>
#include <memory>
#include <typeinfo>
#include <utility>

namespace bd {

[[noreturn]] void noEngineFor(const char* type);

class EnginePart {
 public:
  EnginePart() = default;
  explicit EnginePart(std::function<void()> letGo) : m_letGo(std::move(letGo)) {}
  EnginePart(EnginePart&& o) noexcept : m_letGo(std::exchange(o.m_letGo, nullptr)) {}
  EnginePart& operator=(EnginePart&& o) noexcept {
    if (this != &o) {
      letGo();
      m_letGo = std::exchange(o.m_letGo, nullptr);
    }
    return *this;
  }
  EnginePart(const EnginePart&) = delete;
  EnginePart& operator=(const EnginePart&) = delete;
  ~EnginePart() { letGo(); }

  void letGo() {
    if (auto f = std::exchange(m_letGo, nullptr)) f();
  }

  // Two objects of one library as one part: made first, let go last.
  static EnginePart together(EnginePart first, EnginePart second) {
    auto a = std::make_shared<EnginePart>(std::move(first));
    auto b = std::make_shared<EnginePart>(std::move(second));
    return EnginePart([a, b] {
      b->letGo();
      a->letGo();
    });
  }

 private:
  std::function<void()> m_letGo;
};

template <class T>
class Installed {
 public:
  constexpr Installed() = default;
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

  T& operator*() const {
    if (!m_object) noEngineFor(typeid(T).name());
    return *m_object;
  }
  T* operator->() const { return &**this; }
  // Null when no engine runs (for the few readers that have something to do without one).
  T* get() const { return m_object; }

  // Installs `object`; the part destroys it and puts back what was installed before.
  EnginePart adopt(std::unique_ptr<T> object) {
    T* previous = m_object;
    m_object = object.get();
    return EnginePart([this, previous, owned = std::shared_ptr<T>(std::move(object))]() mutable {
      owned.reset();  // its destructor may still read its own slot
      m_object = previous;
    });
  }
  template <class... Args>
  EnginePart make(Args&&... args) {
    return adopt(std::make_unique<T>(std::forward<Args>(args)...));
  }

 private:
  T* m_object = nullptr;
};

}  // namespace bd
