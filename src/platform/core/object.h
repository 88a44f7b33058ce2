#pragma once
// SPDX-License-Identifier: Apache-2.0
// The base of everything the scene holds (scene objects and behaviours) and the weak reference that
// game code keeps to them: a destroyed object reads as empty, never as a dangling pointer. An
// object's life token also knows the events that hold handlers bound to it, and has them drop
// those handlers when the object goes (platform/core/event.h).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace bd {

struct LifeToken;

// An event's list of handlers, told when the owner of some of them goes.
class HandlerList {
 public:
  virtual void dropOwner(const LifeToken& owner) = 0;

 protected:
  ~HandlerList() = default;
};

// Shared between an object and every reference to it; cleared when the object is destroyed.
// Main thread only, as objects are.
struct LifeToken {
  bool alive = true;

  // Remembers an event that holds a handler bound to the owner (each event once; events that are
  // gone are forgotten on the way).
  void watch(const std::shared_ptr<HandlerList>& list) {
    bool known = false;
    std::erase_if(m_lists, [&](const std::weak_ptr<HandlerList>& w) {
      const auto l = w.lock();
      if (l == list) known = true;
      return !l;
    });
    if (!known) m_lists.push_back(list);
  }
  // The owner went: every event still there drops the handlers bound to it.
  void dropHandlers() {
    auto lists = std::move(m_lists);
    m_lists.clear();
    for (const auto& w : lists)
      if (const auto l = w.lock()) l->dropOwner(*this);
  }

 private:
  std::vector<std::weak_ptr<HandlerList>> m_lists;
};

class Object {
 public:
  Object() : m_life(std::make_shared<LifeToken>()) {}
  virtual ~Object() { markDead(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<LifeToken>& lifeToken() const { return m_life; }
  bool alive() const { return m_life->alive; }

 protected:
  void markDead() {
    m_life->alive = false;
    m_life->dropHandlers();
  }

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
