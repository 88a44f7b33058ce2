#pragma once
// SPDX-License-Identifier: Apache-2.0
// Value types: how each kind of field is read from a scene file, written for the driver and
// navigated into ("GameThings.5.Time"). A value type is chosen from the field's C++ type:
//   int, float, bool, std::string, Vec2, Vec3, Color, registered enums, LayerMask,
//   Ref<SceneObject>, Ref<Transform>, Ref<SomeBehaviour> (a path from the scene root),
//   std::shared_ptr<Asset> (an asset name), std::vector<M>, std::array<M, N>,
//   records with a describe(), ActionList, Curve.
// Paths beginning with "./" are relative to the root object of the file that holds them.
#include "platform/core/action_list.h"
#include "platform/core/asset_registry.h"
#include "platform/core/curve.h"
#include "platform/core/layer_mask.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bd {

using Json = nlohmann::json;
class SceneObject;
class Scene;
class Behaviour;
class Transform;
struct TypeInfo;
struct FieldInfo;
struct EnumInfo;
struct ValueType;

// Where a value is being read from, and what is still to be resolved.
struct ReadContext {
  std::string file;
  struct Part {
    std::string_view key;  // points into the document being read
    long index = -1;
  };
  std::vector<Part> path;
  std::string error;       // the first error, with file, line and JSON path
  bool checkOnly = false;  // only check shapes; do not resolve references
  bool deferred = false;   // references resolve after every object of the file exists
  Scene* scene = nullptr;  // the scene being built
  std::string basePath;    // path of the including file's root object, for "./" paths
  // Finds the line of a JSON path in a file being read (0 when unknown); set by the scene loader.
  std::function<std::size_t(const std::string& file, const std::vector<Part>& path)> lineOf;

  // One field of one live value (a behaviour, or a record inside one) being read.
  struct Slot {
    const void* self = nullptr;
    const FieldInfo* field = nullptr;
    bool operator==(const Slot&) const = default;
  };
  struct SlotHash {
    std::size_t operator()(const Slot& s) const noexcept {
      return std::hash<const void*>()(s.self) * 31u ^ std::hash<const void*>()(s.field);
    }
  };
  // The fields being read, outermost first.
  std::vector<Slot> slots;

  struct Fixup {
    std::string file;
    std::vector<Part> path;  // where the reference was written
    std::string target;      // the object path it names
    std::function<bool(SceneObject* target, std::string& error)> apply;
    std::vector<Slot> owners;  // the fields whose value holds the reference
  };
  std::vector<Fixup> fixups;

  bool failed() const { return !error.empty(); }
  // Records the first error; returns false so callers can `return ctx.fail(...)`.
  bool fail(std::string_view message);
  std::string pointer() const;
  // "<file>:<line> at <JSON path>" (the line when known).
  std::string where() const;
  std::string absolutePath(std::string_view p) const;
  SceneObject* resolve(std::string_view absolutePath) const;
  // Remembers a reference to resolve once the file is built, at the current JSON path.
  void addFixup(std::string target, std::function<bool(SceneObject* target, std::string& error)> apply);
  // Runs the fixups; false (with error set) at the first reference that cannot be resolved.
  bool resolveFixups();
  // Around the read of one field. A field read again (an include's override) replaces its value,
  // and with it the references still pending for the old one: they would write into a value that
  // is gone (a list re-read frees its elements) or undo the new one.
  void beginField(const void* self, const FieldInfo* field);
  void endField() { slots.pop_back(); }

 private:
  std::unordered_set<Slot, SlotHash> m_readSlots;  // fields read so far by a deferred load
  std::string describe(const std::string& inFile, const std::vector<Part>& at) const;
};

struct FieldScope {
  ReadContext& ctx;
  FieldScope(ReadContext& c, const void* self, const FieldInfo* field) : ctx(c) { ctx.beginField(self, field); }
  ~FieldScope() { ctx.endField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;
};

struct PathScope {
  ReadContext& ctx;
  PathScope(ReadContext& c, std::string_view key) : ctx(c) { ctx.path.push_back({key, -1}); }
  PathScope(ReadContext& c, std::size_t index) : ctx(c) { ctx.path.push_back({{}, static_cast<long>(index)}); }
  ~PathScope() { ctx.path.pop_back(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;
};

// A position inside a live value, reached by the driver's dotted expressions.
struct Cursor {
  enum class Kind { None, Value, Object, Behaviour, Property, ObjectProperty, Constant };
  Kind kind = Kind::None;
  void* ptr = nullptr;  // Value: the value; Property: the owner
  const ValueType* type = nullptr;
  SceneObject* object = nullptr;
  Behaviour* behaviour = nullptr;
  const TypeInfo* typeInfo = nullptr;
  const FieldInfo* field = nullptr;
  std::string property;
  Json constant;
};

struct ValueType {
  std::string name;
  bool isRef = false;
  std::function<bool(void* dst, const Json& j, ReadContext& ctx)> read;
  std::function<Json(const void* src)> write;
  // Steps into a part of the value; false with an error when there is no such part.
  std::function<bool(void* src, std::string_view key, Cursor& out, std::string& error)> child;
  // Checks the shape of a JSON value without keeping it (action-list arguments at load).
  std::function<bool(const Json& j, ReadContext& ctx)> check;
};

template <class M>
struct Codec;  // specialised below

template <class M>
const ValueType* valueTypeOf();

template <class M>
Json writeValue(const M& v) {
  return valueTypeOf<std::decay_t<M>>()->write(&v);
}
template <class M>
bool readValueImmediate(M& v, const Json& j, std::string& error) {
  ReadContext ctx;
  const bool ok = valueTypeOf<M>()->read(&v, j, ctx);
  if (!ok) error = ctx.error.empty() ? "bad value" : ctx.error;
  return ok;
}

// Cursor helpers (field_access.cpp).
Cursor cursorForObject(SceneObject* o);
Cursor cursorForBehaviour(Behaviour* b, const TypeInfo* type);
Cursor cursorForField(void* self, const FieldInfo& field);
bool navigate(Cursor& c, std::string_view key, std::string& error);
Json readCursor(const Cursor& c);
bool writeCursor(const Cursor& c, const Json& v, std::string& error);
std::string jsonTypeName(const Json& j);

// Reference resolution shared by every reference codec.
SceneObject* refTargetObject(SceneObject* o);
Behaviour* refTargetBehaviour(SceneObject* o, const TypeInfo* type);
const TypeInfo* typeInfoForId(std::type_index id);
const EnumInfo* enumInfoForId(std::type_index id);
bool enumFromJson(const EnumInfo* info, const Json& j, int& out, ReadContext& ctx);
Json enumToJson(const EnumInfo* info, int v);
bool readRecordFields(const TypeInfo* type, void* self, const Json& j, ReadContext& ctx);
Json writeRecordFields(const TypeInfo* type, void* self);
bool recordChild(const TypeInfo* type, void* self, std::string_view key, Cursor& out, std::string& error);
bool readActionList(ActionList& list, const Json& j, ReadContext& ctx);
Json writeActionList(const ActionList& list);
bool readCurve(Curve& c, const Json& j, ReadContext& ctx);
Json writeCurve(const Curve& c);
bool parseIndex(std::string_view key, std::size_t size, std::size_t& out, std::string& error);

// ---- scalar codecs ----------------------------------------------------------------------------

template <>
struct Codec<int> {
  static constexpr const char* name = "int";
  static bool read(int& v, const Json& j, ReadContext& ctx);
  static Json write(const int& v) { return v; }
};
template <>
struct Codec<float> {
  static constexpr const char* name = "float";
  static bool read(float& v, const Json& j, ReadContext& ctx);
  static Json write(const float& v) { return v; }
};
template <>
struct Codec<double> {
  static constexpr const char* name = "float";
  static bool read(double& v, const Json& j, ReadContext& ctx);
  static Json write(const double& v) { return v; }
};
template <>
struct Codec<bool> {
  static constexpr const char* name = "bool";
  static bool read(bool& v, const Json& j, ReadContext& ctx);
  static Json write(const bool& v) { return v; }
};
template <>
struct Codec<std::string> {
  static constexpr const char* name = "string";
  static bool read(std::string& v, const Json& j, ReadContext& ctx);
  static Json write(const std::string& v) { return v; }
};
template <>
struct Codec<Vec2> {
  static constexpr const char* name = "2-vector";
  static bool read(Vec2& v, const Json& j, ReadContext& ctx);
  static Json write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static constexpr const char* name = "3-vector";
  static bool read(Vec3& v, const Json& j, ReadContext& ctx);
  static Json write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static bool child(Vec3& v, std::string_view key, Cursor& out, std::string& error);
};
template <>
struct Codec<Color> {
  static constexpr const char* name = "colour";
  static bool read(Color& v, const Json& j, ReadContext& ctx);
  static Json write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};
template <>
struct Codec<LayerMask> {
  static constexpr const char* name = "layer mask";
  static bool read(LayerMask& v, const Json& j, ReadContext& ctx);
  static Json write(const LayerMask& v) { return v.bits; }
};
template <>
struct Codec<Curve> {
  static constexpr const char* name = "curve";
  static bool read(Curve& v, const Json& j, ReadContext& ctx) { return readCurve(v, j, ctx); }
  static Json write(const Curve& v) { return writeCurve(v); }
};
template <>
struct Codec<ActionList> {
  static constexpr const char* name = "action list";
  static bool read(ActionList& v, const Json& j, ReadContext& ctx) { return readActionList(v, j, ctx); }
  static Json write(const ActionList& v) { return writeActionList(v); }
};
template <>
struct Codec<Json> {
  static constexpr const char* name = "any";
  static bool read(Json& v, const Json& j, ReadContext&) {
    v = j;
    return true;
  }
  static Json write(const Json& v) { return v; }
};

// ---- enums ------------------------------------------------------------------------------------

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  static constexpr const char* name = "enum";
  static bool read(E& v, const Json& j, ReadContext& ctx) {
    int out = 0;
    if (!enumFromJson(enumInfoForId(std::type_index(typeid(E))), j, out, ctx)) return false;
    v = static_cast<E>(out);
    return true;
  }
  static Json write(const E& v) { return enumToJson(enumInfoForId(std::type_index(typeid(E))), static_cast<int>(v)); }
};

// ---- references -------------------------------------------------------------------------------

namespace detail {

template <class T>
T* targetFor(SceneObject* o) {
  if (!o) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>)
    return o;
  else if constexpr (std::is_same_v<T, Transform>)
    return &o->transform();
  else
    return o->template getBehaviour<T>();
}

std::string pathOfTarget(const SceneObject* o);
std::string pathOfTarget(const Transform* t);
std::string pathOfTarget(const Behaviour* b);
SceneObject* objectOfTarget(SceneObject* o);
SceneObject* objectOfTarget(Transform* t);
SceneObject* objectOfTarget(Behaviour* b);
Cursor cursorForTarget(SceneObject* o);
Cursor cursorForTarget(Transform* t);
Cursor cursorForTarget(Behaviour* b);
std::string targetKindName(std::type_index id);

// Reads a reference: null or "" is empty; a path resolves now or after the file is built.
template <class T, class Store>
bool readRef(const Json& j, ReadContext& ctx, Store store) {
  if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
    store(nullptr);
    return true;
  }
  if (!j.is_string())
    return ctx.fail("expected a path (string) to " + targetKindName(std::type_index(typeid(T))) +
                    ", got " + jsonTypeName(j));
  if (ctx.checkOnly) return true;
  const std::string path = ctx.absolutePath(j.get_ref<const std::string&>());
  auto apply = [store](SceneObject* o, std::string& error) {
    if (!o) {
      error = "no such object";
      return false;
    }
    T* t = targetFor<T>(o);
    if (!t) {
      error = "object has no " + targetKindName(std::type_index(typeid(T)));
      return false;
    }
    store(t);
    return true;
  };
  if (ctx.deferred) {
    ctx.addFixup(path, apply);
    return true;
  }
  std::string error;
  if (!apply(ctx.resolve(path), error)) return ctx.fail("reference '" + path + "': " + error);
  return true;
}

}  // namespace detail

template <class T>
struct Codec<Ref<T>> {
  static constexpr const char* name = "reference";
  static constexpr bool isRef = true;
  static bool read(Ref<T>& v, const Json& j, ReadContext& ctx) {
    Ref<T>* dst = &v;
    return detail::readRef<T>(j, ctx, [dst](T* t) { *dst = Ref<T>(t); });
  }
  static Json write(const Ref<T>& v) { return v ? Json(detail::pathOfTarget(v.get())) : Json(nullptr); }
  static bool child(Ref<T>& v, std::string_view key, Cursor& out, std::string& error) {
    if (!v) {
      error = "the reference is empty";
      return false;
    }
    out = detail::cursorForTarget(v.get());
    return navigate(out, key, error);
  }
};

template <class T>
struct Codec<T*> {
  static constexpr const char* name = "reference";
  static constexpr bool isRef = true;
  static bool read(T*& v, const Json& j, ReadContext& ctx) {
    T** dst = &v;
    return detail::readRef<T>(j, ctx, [dst](T* t) { *dst = t; });
  }
  static Json write(T* const& v) { return v ? Json(detail::pathOfTarget(v)) : Json(nullptr); }
};

// ---- assets -----------------------------------------------------------------------------------

template <class A>
struct Codec<std::shared_ptr<A>> {
  static constexpr const char* name = A::kAssetKind;
  static bool read(std::shared_ptr<A>& v, const Json& j, ReadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
      v.reset();
      return true;
    }
    if (!j.is_string()) return ctx.fail(std::string("expected the name of a ") + A::kAssetKind + ", got " + jsonTypeName(j));
    if (ctx.checkOnly) return true;
    auto found = Assets<A>::find(j.get_ref<const std::string&>());
    if (!found) return ctx.fail(std::string("unknown ") + A::kAssetKind + " '" + j.get<std::string>() + "'");
    v = std::move(found);
    return true;
  }
  static Json write(const std::shared_ptr<A>& v) { return v ? Json(v->name) : Json(nullptr); }
};

// ---- containers and records ---------------------------------------------------------------------

template <class M>
struct Codec<std::vector<M>> {
  static constexpr const char* name = "list";
  static bool read(std::vector<M>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) return ctx.fail("expected a list, got " + jsonTypeName(j));
    v.clear();
    v.resize(j.size());  // sized first: deferred references keep element addresses
    const ValueType* et = valueTypeOf<M>();
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathScope scope(ctx, i);
      if (!et->read(&v[i], j[i], ctx)) return false;
    }
    return true;
  }
  static Json write(const std::vector<M>& v) {
    Json out = Json::array();
    for (const M& e : v) out.push_back(writeValue(e));
    return out;
  }
  static bool child(std::vector<M>& v, std::string_view key, Cursor& out, std::string& error) {
    if (key == "Count" || key == "count" || key == "length") {
      out = Cursor{};
      out.kind = Cursor::Kind::Constant;
      out.constant = v.size();
      return true;
    }
    std::size_t i = 0;
    if (!parseIndex(key, v.size(), i, error)) return false;
    out = Cursor{};
    out.kind = Cursor::Kind::Value;
    out.ptr = &v[i];
    out.type = valueTypeOf<M>();
    return true;
  }
};

template <class M, std::size_t N>
struct Codec<std::array<M, N>> {
  static constexpr const char* name = "array";
  static bool read(std::array<M, N>& v, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) return ctx.fail("expected a list of " + std::to_string(N) + ", got " + jsonTypeName(j));
    if (j.size() != N)
      return ctx.fail("expected exactly " + std::to_string(N) + " entries, got " + std::to_string(j.size()));
    const ValueType* et = valueTypeOf<M>();
    for (std::size_t i = 0; i < N; ++i) {
      PathScope scope(ctx, i);
      if (!et->read(&v[i], j[i], ctx)) return false;
    }
    return true;
  }
  static Json write(const std::array<M, N>& v) {
    Json out = Json::array();
    for (const M& e : v) out.push_back(writeValue(e));
    return out;
  }
  static bool child(std::array<M, N>& v, std::string_view key, Cursor& out, std::string& error) {
    std::size_t i = 0;
    if (!parseIndex(key, N, i, error)) return false;
    out = Cursor{};
    out.kind = Cursor::Kind::Value;
    out.ptr = &v[i];
    out.type = valueTypeOf<M>();
    return true;
  }
};

template <class TB>
class TypeBuilder;

template <class R>
concept Record = !std::is_base_of_v<Behaviour, R> && std::is_class_v<R> && requires(TypeBuilder<R>& b) { R::describe(b); };

template <Record R>
struct Codec<R> {
  static constexpr const char* name = "record";
  static bool read(R& v, const Json& j, ReadContext& ctx) {
    return readRecordFields(typeInfoForId(std::type_index(typeid(R))), &v, j, ctx);
  }
  static Json write(const R& v) {
    return writeRecordFields(typeInfoForId(std::type_index(typeid(R))), const_cast<R*>(&v));
  }
  static bool child(R& v, std::string_view key, Cursor& out, std::string& error) {
    return recordChild(typeInfoForId(std::type_index(typeid(R))), &v, key, out, error);
  }
};

// ---- the value type table -------------------------------------------------------------------------

template <class M>
const ValueType* valueTypeOf() {
  static const ValueType* type = [] {
    auto* t = new ValueType();
    t->name = Codec<M>::name;
    if constexpr (requires { Codec<M>::isRef; }) t->isRef = Codec<M>::isRef;
    t->read = [](void* dst, const Json& j, ReadContext& ctx) { return Codec<M>::read(*static_cast<M*>(dst), j, ctx); };
    t->write = [](const void* src) { return Codec<M>::write(*static_cast<const M*>(src)); };
    if constexpr (requires(M& m, Cursor& c, std::string& e) { Codec<M>::child(m, std::string_view{}, c, e); }) {
      t->child = [](void* src, std::string_view key, Cursor& out, std::string& error) {
        return Codec<M>::child(*static_cast<M*>(src), key, out, error);
      };
    }
    t->check = [](const Json& j, ReadContext& ctx) {
      if constexpr (std::is_default_constructible_v<M>) {
        M tmp{};
        const bool was = ctx.checkOnly;
        ctx.checkOnly = true;
        const bool ok = Codec<M>::read(tmp, j, ctx);
        ctx.checkOnly = was;
        return ok;
      } else {
        return true;
      }
    };
    return t;
  }();
  return type;
}

}  // namespace bd
