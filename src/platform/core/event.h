#pragma once
// SPDX-License-Identifier: Apache-2.0
// Events with lists of handlers. A handler is bound to an owner object: subscribing twice runs it
// twice, unsubscribing removes one matching subscription (same method, same owner), firing runs the
// list as it stood when it fired (a handler whose owner went meanwhile is skipped), and the
// handlers of an owner are dropped from every event when the owner is destroyed, so a list never
// grows with subscribers that are gone. AtomicEvent swaps its list atomically, so subscriptions
// may change from any thread (a subscription bound to an object is made on the main thread,
// where objects are destroyed).
#include "platform/core/object.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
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
template <class T>
std::shared_ptr<LifeToken> tokenOfAny(T* owner) {
  if constexpr (std::is_base_of_v<Object, T>)
    return owner ? owner->lifeToken() : nullptr;
  else
    return nullptr;
}

// The handler records of one event (H has `key` and `owner`), told by the owners' life tokens
// when an owner goes.
template <class H>
class HandlerStore final : public HandlerList {
 public:
  std::vector<H> handlers;

  void add(H h, const std::shared_ptr<HandlerStore>& self) {
    if (h.owner) h.owner->watch(self);
    handlers.push_back(std::move(h));
  }
  bool removeOne(const HandlerKey& key) {
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
      if (it->key == key) {
        handlers.erase(it);
        return true;
      }
    return false;
  }
  void dropOwner(const LifeToken& owner) override {
    std::erase_if(handlers, [&owner](const H& h) { return h.owner.get() == &owner; });
  }
};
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

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  template <class T>
  void subscribe(T* owner, void (T::*method)(Args...)) {
    m_store->add(Handler{detail::keyOf(owner, method), detail::tokenOfAny(owner),
                         [owner, method](Args... a) { (owner->*method)(a...); }},
                 m_store);
  }
  template <class T>
  void unsubscribe(T* owner, void (T::*method)(Args...)) {
    m_store->removeOne(detail::keyOf(owner, method));
  }
  // A handler not bound to a method: `id` names it for unsubscribing; owner may be null.
  void subscribe(const Object* owner, std::string id, std::function<void(Args...)> fn) {
    m_store->add(Handler{{owner, std::move(id)}, lifeTokenOf(owner), std::move(fn)}, m_store);
  }
  void unsubscribe(const Object* owner, const std::string& id) { m_store->removeOne({owner, id}); }

  void fire(Args... args) {
    const std::vector<Handler> snapshot = m_store->handlers;
    for (const Handler& h : snapshot)
      if (h.alive()) h.fn(args...);
  }

  std::size_t count() const { return m_store->handlers.size(); }
  bool empty() const { return m_store->handlers.empty(); }
  void clear() { m_store->handlers.clear(); }

 private:
  std::shared_ptr<detail::HandlerStore<Handler>> m_store = std::make_shared<detail::HandlerStore<Handler>>();
};

template <class... Args>
class AtomicEvent {
 public:
  using Handler = EventHandler<Args...>;
  using List = std::vector<Handler>;

  AtomicEvent() = default;
  AtomicEvent(const AtomicEvent&) = delete;
  AtomicEvent& operator=(const AtomicEvent&) = delete;

  template <class T>
  void subscribe(T* owner, void (T::*method)(Args...)) {
    add(Handler{detail::keyOf(owner, method), detail::tokenOfAny(owner),
                [owner, method](Args... a) { (owner->*method)(a...); }});
  }
  template <class T>
  void unsubscribe(T* owner, void (T::*method)(Args...)) {
    const auto key = detail::keyOf(owner, method);
    m_store->update([&](List& l) { removeOne(l, key); });
  }
  void subscribe(const Object* owner, std::string id, std::function<void(Args...)> fn) {
    add(Handler{{owner, std::move(id)}, lifeTokenOf(owner), std::move(fn)});
  }
  void unsubscribe(const Object* owner, const std::string& id) {
    const detail::HandlerKey key{owner, id};
    m_store->update([&](List& l) { removeOne(l, key); });
  }

  void fire(Args... args) {
    const std::shared_ptr<const List> snapshot = m_store->list.load();
    for (const Handler& h : *snapshot)
      if (h.alive()) h.fn(args...);
  }

  std::size_t count() const { return m_store->list.load()->size(); }
  bool empty() const { return count() == 0; }
  void clear() { m_store->list.store(std::make_shared<const List>()); }

 private:
  struct Store final : HandlerList {
    std::atomic<std::shared_ptr<const List>> list{std::make_shared<const List>()};
    // Compare-and-swap loop: copy, change, publish; retry if another thread published first.
    template <class Fn>
    void update(Fn&& change) {
      std::shared_ptr<const List> current = list.load();
      for (;;) {
        auto next = std::make_shared<List>(*current);
        change(*next);
        std::shared_ptr<const List> published = std::move(next);
        if (list.compare_exchange_weak(current, published)) return;
      }
    }
    void dropOwner(const LifeToken& owner) override {
      update([&owner](List& l) { std::erase_if(l, [&owner](const Handler& h) { return h.owner.get() == &owner; }); });
    }
  };
  void add(Handler h) {
    if (h.owner) h.owner->watch(m_store);
    m_store->update([&](List& l) { l.push_back(h); });
  }
  static void removeOne(List& l, const detail::HandlerKey& key) {
    for (auto it = l.begin(); it != l.end(); ++it)
      if (it->key == key) {
        l.erase(it);
        return;
      }
  }
  std::shared_ptr<Store> m_store = std::make_shared<Store>();
};

}  // namespace bd
