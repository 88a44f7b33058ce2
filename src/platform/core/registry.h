#pragma once
// SPDX-License-Identifier: Apache-2.0
// The type registry. Every behaviour and plain record type registers its name, its fields (for
// scene files and the driver's get/set) and its operations (for action lists and the driver's call)
// once, in a static describe() next to the class:
//
//   static void describe(TypeBuilder<LevelData>& t) {
//     t.field("Time", &LevelData::Time).field("RewardCash", &LevelData::RewardCash);
//   }
//
// Values are read from and written to JSON through value types (codecs) chosen from the C++ type
// of each field; see value_types.h.
#include "platform/core/behaviour.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace bd {

class EnginePart;

using Json = nlohmann::json;

class SceneObject;
class Scene;
struct ValueType;
struct ReadContext;

// When ok is false, error holds the message and value stays null.
struct CallResult {
  bool ok = true;
  std::string error;
  Json value;  // the operation's result, null for void
};

// Comes in two forms: a field has type and address, a property has a getter and perhaps a setter.
// Code that handles a FieldInfo must check which of the two it holds.
struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;  // null for properties
  bool isStatic = false;
  // Address of the value inside `self` (or of the static variable).
  std::function<void*(void* self)> address;
  // Properties: read and write through functions.
  std::function<Json(void* self)> getter;
  // Empty for a read-only property. Returns false, without calling the class's own setter, when
  // the JSON value cannot be read.
  std::function<bool(void* self, const Json& v, std::string& error)> setter;
  std::string kindName() const;
};

struct OpInfo {
  std::string name;
  std::size_t arity = 0;
  bool isStatic = false;
  // One entry per parameter in declaration order, so its size equals arity.
  std::vector<const ValueType*> params;
  // Static operations ignore self. For a behaviour, self must be the pointer that fromBehaviour
  // returns.
  std::function<CallResult(void* self, std::span<const Json> args)> invoke;
  // Calls with arguments checked and converted; refs in arguments are resolved in the loaded scenes.
  CallResult call(void* self, std::span<const Json> args) const { return invoke(self, args); }
};

struct TypeInfo {
  std::string name;
  std::type_index id = std::type_index(typeid(void));
  // The next link of the chain that findField, findOp and isA walk; null ends it.
  const TypeInfo* base = nullptr;
  bool isBehaviour = false;
  // Stays empty for abstract types and for types without a default constructor, so test it before
  // calling.
  std::function<Behaviour*(SceneObject&)> addTo;          // behaviours only
  std::function<void*(Behaviour*)> fromBehaviour;         // Behaviour* → self pointer
  std::function<bool(const Behaviour*)> matches;          // dynamic type test
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;

  const FieldInfo* findField(std::string_view n) const;
  // The operation with this name and arity; arity -1 takes the first of that name.
  const OpInfo* findOp(std::string_view n, int arity = -1) const;
  bool hasOp(std::string_view n) const { return findOp(n) != nullptr; }
  bool isA(const TypeInfo& other) const;
};

// Enumerations used in fields: names and values, read from a name or a number.
struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int>> values;
  const std::string* nameOf(int v) const;
  bool valueOf(std::string_view n, int& out) const;
};

template <class T>
class TypeBuilder;

class Registry {
 public:
  static Registry& get();
  // A new registry with the base types (the engine makes one for each run it starts).
  static EnginePart enginePart();

  // True the first time a group of registrations is named in this registry: each group (a
  // folder's types) registers once per registry, so a restarted engine registers them anew.
  bool firstTime(std::string_view group) { return m_groups.insert(std::string(group)).second; }

  template <class T>
  TypeInfo& add(std::string name);
  // Registering the same enum again replaces its entry, and a pointer that findEnum gave out for
  // the old one ends with it.
  template <class E>
  void addEnum(std::string name, std::vector<std::pair<std::string, int>> values) {
    auto info = std::make_unique<EnumInfo>();
    info->name = std::move(name);
    info->values = std::move(values);
    m_enums[std::type_index(typeid(E))] = std::move(info);
  }

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index id) const;
  const EnumInfo* findEnum(std::type_index id) const;
  std::vector<const TypeInfo*> all() const;

  // Top-level sections of scene files handled by platform layers ("materials", ...).
  using SectionHandler = std::function<bool(const Json& section, ReadContext& ctx)>;
  // A second handler for the same key replaces the first.
  void addSection(std::string key, SectionHandler handler) { m_sections[std::move(key)] = std::move(handler); }
  const SectionHandler* section(std::string_view key) const;
  std::vector<std::string> sectionNames() const;

 private:
  Registry() = default;
  std::vector<std::unique_ptr<TypeInfo>> m_types;
  std::unordered_map<std::string, TypeInfo*> m_byName;
  std::unordered_map<std::type_index, TypeInfo*> m_byId;
  std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> m_enums;
  std::map<std::string, SectionHandler, std::less<>> m_sections;
  std::set<std::string, std::less<>> m_groups;
};

// Finds the live behaviour of a registered type in the loaded scenes (active objects first).
Behaviour* findBehaviourOfType(const TypeInfo& type, bool includeInactive = true);

}  // namespace bd

#include "platform/core/value_types.h"

namespace bd {

// A behaviour travels as a void* made from a Behaviour*, so it has to be cast back to Behaviour*
// first and then down to T. Casting straight to T* would give a wrong address for a class whose
// Behaviour part does not sit at its start. Other types travel as a plain T*.
template <class T>
T* selfAs(void* self) {
  if constexpr (std::is_base_of_v<Behaviour, T>)
    return static_cast<T*>(static_cast<Behaviour*>(self));
  else
    return static_cast<T*>(self);
}

namespace detail {

// Converts the arguments from left to right. The && stops at the first one that fails, so error
// describes that one and the later ones are not read.
template <class Tuple, std::size_t... I>
bool readArgs([[maybe_unused]] Tuple& values, [[maybe_unused]] std::span<const Json> args,
              [[maybe_unused]] std::string& error, std::index_sequence<I...>) {
  bool ok = true;
  ((ok = ok && readValueImmediate(std::get<I>(values), args[I], error)), ...);
  return ok;
}

// R and A are given by the caller, and Fn is deduced. The argument count must match exactly, as
// there are no default arguments: two values for a one-parameter operation give "expects 1
// argument(s), got 2". The function runs only after every argument has been converted.
template <class R, class... A, class Fn>
CallResult callWith(Fn&& fn, std::span<const Json> args) {
  CallResult result;
  if (args.size() != sizeof...(A)) {
    result.ok = false;
    result.error = "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
    return result;
  }
  // Holds the arguments by value, so a parameter of type const std::string& refers to a string
  // that lives here until the call returns. Each decayed parameter type must be default
  // constructible.
  std::tuple<std::decay_t<A>...> values;
  if (!readArgs(values, args, result.error, std::index_sequence_for<A...>{})) {
    result.ok = false;
    return result;
  }
  // A void call has nothing to pass to writeValue, so the result's value stays null.
  if constexpr (std::is_void_v<R>) {
    std::apply(fn, values);
  } else {
    result.value = writeValue(std::apply(fn, values));
  }
  return result;
}

}  // namespace detail

// Fills one TypeInfo; the calls return the builder so that describe() can chain them. It keeps a
// reference only, so the TypeInfo must outlive it.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : m_info(info) {}
  TypeInfo& info() { return m_info; }

  // B must already be registered: find returns null otherwise, and that null replaces the
  // Behaviour base which add() has set, cutting off the inherited members.
  template <class B>
  TypeBuilder& base() {
    m_info.base = Registry::get().find(std::type_index(typeid(B)));
    return *this;
  }

  template <class M>
  TypeBuilder& field(const char* name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = valueTypeOf<M>();
    // Captures the member pointer, not an address, so one FieldInfo serves all objects of the
    // type.
    f.address = [member](void* self) -> void* { return &(selfAs<T>(self)->*member); };
    m_info.fields.push_back(std::move(f));
    return *this;
  }

  template <class M>
  TypeBuilder& staticField(const char* name, M* variable) {
    FieldInfo f;
    f.name = name;
    f.type = valueTypeOf<M>();
    f.isStatic = true;
    f.address = [variable](void*) -> void* { return variable; };
    m_info.fields.push_back(std::move(f));
    return *this;
  }

  // A class-level value read (and written) through functions.
  template <class G>
  TypeBuilder& staticProperty(const char* name, G (*getter)()) {
    FieldInfo f;
    f.name = name;
    f.isStatic = true;
    f.getter = [getter](void*) { return writeValue(getter()); };
    m_info.fields.push_back(std::move(f));
    return *this;
  }
  template <class G, class S>
  TypeBuilder& staticProperty(const char* name, G (*getter)(), void (*setter)(S)) {
    staticProperty(name, getter);
    // The getter overload has just appended this property, so back() is the entry to complete.
    m_info.fields.back().setter = [setter](void*, const Json& v, std::string& error) {
      std::decay_t<S> value{};
      if (!readValueImmediate(value, v, error)) return false;
      setter(value);
      return true;
    };
    return *this;
  }
  template <class G>
  TypeBuilder& property(const char* name, G (T::*getter)() const) {
    FieldInfo f;
    f.name = name;
    f.getter = [getter](void* self) { return writeValue((selfAs<T>(self)->*getter)()); };
    m_info.fields.push_back(std::move(f));
    return *this;
  }
  template <class G, class S>
  TypeBuilder& property(const char* name, G (T::*getter)() const, void (T::*setter)(S)) {
    property(name, getter);
    // As with static properties, the entry just appended by the getter overload receives the
    // setter.
    m_info.fields.back().setter = [setter](void* self, const Json& v, std::string& error) {
      std::decay_t<S> value{};
      if (!readValueImmediate(value, v, error)) return false;
      (selfAs<T>(self)->*setter)(value);
      return true;
    };
    return *this;
  }

  // Separate overloads take const and non-const member functions, because the two pointer types do
  // not convert to each other. Both store the same kind of invoke function.
  template <class R, class... A>
  TypeBuilder& op(const char* name, R (T::*fn)(A...)) {
    OpInfo o = makeOp<R, A...>(name, false);
    o.invoke = [fn](void* self, std::span<const Json> args) {
      T* t = selfAs<T>(self);
      return detail::callWith<R, A...>(
          [t, fn](auto&&... a) -> R { return (t->*fn)(a...); }, args);
    };
    m_info.ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class... A>
  TypeBuilder& op(const char* name, R (T::*fn)(A...) const) {
    OpInfo o = makeOp<R, A...>(name, false);
    o.invoke = [fn](void* self, std::span<const Json> args) {
      T* t = selfAs<T>(self);
      return detail::callWith<R, A...>(
          [t, fn](auto&&... a) -> R { return (t->*fn)(a...); }, args);
    };
    m_info.ops.push_back(std::move(o));
    return *this;
  }
  template <class R, class... A>
  TypeBuilder& staticOp(const char* name, R (*fn)(A...)) {
    OpInfo o = makeOp<R, A...>(name, true);
    o.invoke = [fn](void*, std::span<const Json> args) {
      return detail::callWith<R, A...>(
          [fn](auto&&... a) -> R { return fn(a...); }, args);
    };
    m_info.ops.push_back(std::move(o));
    return *this;
  }

 private:
  template <class R, class... A>
  OpInfo makeOp(const char* name, bool isStatic) {
    OpInfo o;
    o.name = name;
    o.arity = sizeof...(A);
    o.isStatic = isStatic;
    // decay_t drops const and references, so const std::string& and std::string parameters share
    // one value type.
    o.params = {valueTypeOf<std::decay_t<A>>()...};
    return o;
  }
  TypeInfo& m_info;
};

// Registers T once. A repeated call returns the existing entry, ignores the new name and does not
// run describe() again, so fields and operations are not doubled.
template <class T>
TypeInfo& Registry::add(std::string name) {
  auto id = std::type_index(typeid(T));
  if (auto it = m_byId.find(id); it != m_byId.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->id = id;
  TypeInfo* raw = info.get();
  m_types.push_back(std::move(info));
  // Entered in both maps before describe() runs, so a lookup of T from inside it already succeeds.
  m_byName[raw->name] = raw;
  m_byId[id] = raw;
  if constexpr (std::is_base_of_v<Behaviour, T>) {
    raw->isBehaviour = true;
    raw->fromBehaviour = [](Behaviour* b) -> void* { return b; };
    raw->matches = [](const Behaviour* b) { return dynamic_cast<const T*>(b) != nullptr; };
    // Checked at compile time, since addBehaviour<T>() could not be compiled for a type that
    // cannot be made without arguments.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      raw->addTo = [](SceneObject& o) -> Behaviour* { return o.template addBehaviour<T>(); };
    // Gives behaviours a default base, which TypeBuilder::base can replace with a closer one.
    // Behaviour itself is left out, or the chain would loop.
    if (!std::is_same_v<T, Behaviour>) raw->base = find(std::type_index(typeid(Behaviour)));
  }
  TypeBuilder<T> builder(*raw);
  // Types without a fitting describe() are registered by name alone. One inherited from a base
  // does not fit if it takes that base's TypeBuilder.
  if constexpr (requires(TypeBuilder<T>& b) { T::describe(b); }) T::describe(builder);
  return *raw;
}

}  // namespace bd
