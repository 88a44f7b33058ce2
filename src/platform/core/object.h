#pragma once
// SPDX-License-Identifier: Apache-2.0
// The base of everything the scene holds (scene objects and behaviours) and the weak reference that
// game code keeps to them: a destroyed object reads as empty, never as a dangling pointer.
#include <memory>
#include <string>
#include <type_traits>

namespace bd {

// Shared between an object and every reference to it; cleared when the object is destroyed.
struct LifeToken {
  bool alive = true;
};

class Object {
 public:
  Object() : m_life(std::make_shared<LifeToken>()) {}
  virtual ~Object() { m_life->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return m_life; }
  bool alive() const { return m_life->alive; }

 protected:
  void markDead() { m_life->alive = false; }

 private:
  std::shared_ptr<LifeToken> m_life;
};

class Transform;
std::shared_ptr<LifeToken> lifeTokenOf(const Transform* t);
inline std::shared_ptr<LifeToken> lifeTokenOf(const Object* o) {
  return o ? o->lifeToken() : nullptr;
}

// A weak reference to a scene object, a transform or a behaviour.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : m_ptr(p), m_token(p ? lifeTokenOf(p) : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : m_ptr(other.get()), m_token(other.get() ? other.token() : nullptr) {}

  T* get() const { return (m_token && m_token->alive) ? m_ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool empty() const { return get() == nullptr; }
  void reset() {
    m_ptr = nullptr;
    m_token.reset();
  }
  const std::shared_ptr<LifeToken>& token() const { return m_token; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* m_ptr = nullptr;
  std::shared_ptr<LifeToken> m_token;
};

}  // namespace bd
