#pragma once
// SPDX-License-Identifier: Apache-2.0
// Events with lists of handlers. A handler is bound to an owner object: subscribing twice runs it
// twice, unsubscribing removes one matching subscription (same method, same owner), firing runs the
// list as it stood when it fired, and a handler whose owner is gone is skipped and dropped.
// AtomicEvent swaps its list atomically, so subscriptions may change from any thread.
#include "platform/core/object.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bd {

namespace detail {
// Identity of a bound method: owner address plus the bytes of the member pointer.
struct HandlerKey {
  const void* owner = nullptr;
  std::string method;
  friend bool operator==(const HandlerKey&, const HandlerKey&) = default;
};
template <class T, class M>
HandlerKey keyOf(const T* owner, M method) {
  HandlerKey k;
  k.owner = owner;
  k.method.assign(reinterpret_cast<const char*>(&method), sizeof(method));
  k.method += typeid(M).name();
  return k;
}
}  // namespace detail

template <class... Args>
struct EventHandler {
  detail::HandlerKey key;
  std::shared_ptr<LifeToken> owner;  // null: lives for the whole run
  std::function<void(Args...)> fn;
  bool alive() const { return !owner || owner->alive; }
};

template <class... Args>
class Event {
 public:
  using Handler = EventHandler<Args...>;

  template <class T>
  void subscribe(T* owner, void (T::*method)(Args...)) {
    m_handlers.push_back(make(owner, method));
  }
  template <class T>
  void unsubscribe(T* owner, void (T::*method)(Args...)) {
    removeOne(detail::keyOf(owner, method));
  }
  // A handler not bound to a method: `id` names it for unsubscribing; owner may be null.
  void subscribe(const Object* owner, std::string id, std::function<void(Args...)> fn) {
    m_handlers.push_back(Handler{{owner, std::move(id)}, lifeTokenOf(owner), std::move(fn)});
  }
  void unsubscribe(const Object* owner, const std::string& id) { removeOne({owner, id}); }

  void fire(Args... args) {
    const std::vector<Handler> snapshot = m_handlers;
    bool dropped = false;
    for (const Handler& h : snapshot) {
      if (!h.alive()) {
        dropped = true;
        continue;
      }
      h.fn(args...);
    }
    if (dropped)
      std::erase_if(m_handlers, [](const Handler& h) { return !h.alive(); });
  }

  std::size_t count() const { return m_handlers.size(); }
  bool empty() const { return m_handlers.empty(); }
  void clear() { m_handlers.clear(); }

 private:
  template <class T>
  static Handler make(T* owner, void (T::*method)(Args...)) {
    return Handler{detail::keyOf(owner, method), lifeTokenOfAny(owner),
                   [owner, method](Args... a) { (owner->*method)(a...); }};
  }
  template <class T>
  static std::shared_ptr<LifeToken> lifeTokenOfAny(T* owner) {
    if constexpr (std::is_base_of_v<Object, T>)
      return owner ? owner->lifeToken() : nullptr;
    else
      return nullptr;
  }
  void removeOne(const detail::HandlerKey& key) {
    for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
      if (it->key == key) {
        m_handlers.erase(it);
        return;
      }
  }
  std::vector<Handler> m_handlers;
  friend class AtomicEventAccess;
};

template <class... Args>
class AtomicEvent {
 public:
  using Handler = EventHandler<Args...>;
  using List = std::vector<Handler>;

  AtomicEvent() : m_list(std::make_shared<const List>()) {}

  template <class T>
  void subscribe(T* owner, void (T::*method)(Args...)) {
    Handler h{detail::keyOf(owner, method), tokenOf(owner), [owner, method](Args... a) { (owner->*method)(a...); }};
    update([&](List& l) { l.push_back(h); });
  }
  template <class T>
  void unsubscribe(T* owner, void (T::*method)(Args...)) {
    const auto key = detail::keyOf(owner, method);
    update([&](List& l) { removeOne(l, key); });
  }
  void subscribe(const Object* owner, std::string id, std::function<void(Args...)> fn) {
    Handler h{{owner, std::move(id)}, lifeTokenOf(owner), std::move(fn)};
    update([&](List& l) { l.push_back(h); });
  }
  void unsubscribe(const Object* owner, const std::string& id) {
    const detail::HandlerKey key{owner, id};
    update([&](List& l) { removeOne(l, key); });
  }

  void fire(Args... args) {
    const std::shared_ptr<const List> snapshot = m_list.load();
    bool dropped = false;
    for (const Handler& h : *snapshot) {
      if (!h.alive()) {
        dropped = true;
        continue;
      }
      h.fn(args...);
    }
    if (dropped)
      update([](List& l) { std::erase_if(l, [](const Handler& h) { return !h.alive(); }); });
  }

  std::size_t count() const { return m_list.load()->size(); }
  bool empty() const { return count() == 0; }
  void clear() { m_list.store(std::make_shared<const List>()); }

 private:
  template <class T>
  static std::shared_ptr<LifeToken> tokenOf(T* owner) {
    if constexpr (std::is_base_of_v<Object, T>)
      return owner ? owner->lifeToken() : nullptr;
    else
      return nullptr;
  }
  static void removeOne(List& l, const detail::HandlerKey& key) {
    for (auto it = l.begin(); it != l.end(); ++it)
      if (it->key == key) {
        l.erase(it);
        return;
      }
  }
  // Compare-and-swap loop: copy, change, publish; retry if another thread published first.
  template <class Fn>
  void update(Fn&& change) {
    std::shared_ptr<const List> current = m_list.load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      std::shared_ptr<const List> published = std::move(next);
      if (m_list.compare_exchange_weak(current, published)) return;
    }
  }
  std::atomic<std::shared_ptr<const List>> m_list;
};

}  // namespace bd
