// SPDX-License-Identifier: Apache-2.0
#include "platform/core/value_types.h"

#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace bd {

// ---- reading context ------------------------------------------------------------------------------

bool ReadContext::fail(std::string_view message) {
  // Keeping the first error preserves the innermost message when outer readers fail in turn.
  // where() uses the current path, so call this while the PathScope of the bad value is still
  // open.
  if (error.empty()) error = where() + ": " + std::string(message);
  return false;
}

namespace {
std::string pointerOf(const std::vector<ReadContext::Part>& path) {
  std::string p;
  for (const ReadContext::Part& part : path) {
    p += '/';
    // An index of zero or more marks a list step, otherwise the key is used: "objects" followed by
    // index 2 gives "/objects/2".
    if (part.index >= 0)
      p += std::to_string(part.index);
    else
      p += part.key;
  }
  return p.empty() ? "/" : p;
}
}  // namespace

std::string ReadContext::pointer() const { return pointerOf(path); }

std::string ReadContext::describe(const std::string& inFile, const std::vector<Part>& at) const {
  std::string out = inFile.empty() ? std::string("value") : inFile;
  // The line number is left out when no lookup is set, the file has no name, or the lookup returns
  // 0.
  if (lineOf && !inFile.empty())
    if (const std::size_t line = lineOf(inFile, at); line > 0) out += ":" + std::to_string(line);
  return out + " at " + pointerOf(at);
}

std::string ReadContext::where() const { return describe(file, path); }

void ReadContext::addFixup(std::string target, std::function<bool(SceneObject* target, std::string& error)> apply) {
  // File, path and slots are copied because reading moves on before the fixup runs. The path keys
  // remain views into the JSON document, so that document must outlive the fixups.
  fixups.push_back({file, path, std::move(target), std::move(apply), slots});
}

void ReadContext::beginField(const void* self, const FieldInfo* field) {
  const Slot slot{self, field};
  // Pushed before the early return below, because FieldScope pops one slot on destruction
  // whichever way this method ends.
  slots.push_back(slot);
  // Only a deferred load keeps references pending; a field met for the first time has none.
  if (!deferred || m_readSlots.insert(slot).second) return;
  // Owners hold the whole stack of open fields, so re-reading an outer field also drops references
  // nested deeper. Re-reading a list of records, for instance, discards the pending references
  // inside its old records.
  std::erase_if(fixups, [&](const Fixup& f) { return std::find(f.owners.begin(), f.owners.end(), slot) != f.owners.end(); });
}

std::string ReadContext::absolutePath(std::string_view p) const {
  // With basePath "Room", "./Door" becomes "Room/Door" and "./" becomes "Room". A leading "/" is
  // just removed, and other paths pass through unchanged.
  if (p.starts_with("./")) {
    std::string rest(p.substr(2));
    if (basePath.empty()) return rest;
    return rest.empty() ? basePath : basePath + "/" + rest;
  }
  if (p == ".") return basePath;
  if (p.starts_with("/")) return std::string(p.substr(1));
  return std::string(p);
}

SceneObject* ReadContext::resolve(std::string_view absolute) const {
  // The scene being built comes first, so its object wins over one with the same path in a loaded
  // scene.
  if (scene)
    if (SceneObject* o = scene->find(absolute)) return o;
  for (Scene* s : SceneManager::get().loadedScenes())
    if (SceneObject* o = s->find(absolute)) return o;
  return nullptr;
}

bool ReadContext::resolveFixups() {
  for (Fixup& f : fixups) {
    std::string err;
    // A target that was not found reaches apply as null, and apply words the error itself. On
    // failure the list is kept, and references resolved earlier in the loop stay written.
    if (!f.apply(resolve(f.target), err)) {
      // Uses the place saved with the fixup, since the context's own path no longer points at the
      // reference.
      if (error.empty()) error = describe(f.file, f.path) + ": reference '" + f.target + "': " + err;
      return false;
    }
  }
  fixups.clear();
  return true;
}

std::string jsonTypeName(const Json& j) {
  // Most phrases carry their article so that callers can append them directly after "got ".
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unexpected value";
  }
}

bool parseIndex(std::string_view key, std::size_t size, std::size_t& out, std::string& error) {
  std::size_t i = 0;
  auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), i);
  // The whole key must be digits: "5x" stops early and "-1" does not parse as unsigned. With size
  // 3, the keys 0 to 2 pass; on failure out is left alone.
  if (ec != std::errc() || ptr != key.data() + key.size()) {
    error = "'" + std::string(key) + "' is not an index";
    return false;
  }
  if (i >= size) {
    error = "index " + std::string(key) + " is out of range (size " + std::to_string(size) + ")";
    return false;
  }
  out = i;
  return true;
}

// ---- scalars --------------------------------------------------------------------------------------

bool Codec<int>::read(int& v, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Read in a wider type first, so the range can be checked before narrowing to int.
    const auto x = j.get<long long>();
    if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
      return ctx.fail("integer out of range");
    v = static_cast<int>(x);
    return true;
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    // Accepts whole numbers written as floats: 3.0 becomes 3, while 3.5 is refused. The magnitude
    // test comes before the cast because converting an out-of-range double to int is undefined.
    if (std::isfinite(d) && std::floor(d) == d && std::abs(d) < 2147483648.0) {
      v = static_cast<int>(d);
      return true;
    }
    return ctx.fail("expected an integer, got " + j.dump());
  }
  return ctx.fail("expected an integer, got " + jsonTypeName(j));
}

bool Codec<float>::read(float& v, const Json& j, ReadContext& ctx) {
  if (!j.is_number()) return ctx.fail("expected a number, got " + jsonTypeName(j));
  const double d = j.get<double>();
  // The limit lies a little below the largest float, about 3.4e38, so the narrowing cast cannot
  // overflow.
  if (!std::isfinite(d) || std::abs(d) > 3.0e38) return ctx.fail("number out of range");
  v = static_cast<float>(d);
  return true;
}

bool Codec<double>::read(double& v, const Json& j, ReadContext& ctx) {
  if (!j.is_number()) return ctx.fail("expected a number, got " + jsonTypeName(j));
  v = j.get<double>();
  return true;
}

bool Codec<bool>::read(bool& v, const Json& j, ReadContext& ctx) {
  if (j.is_boolean()) {
    v = j.get<bool>();
    return true;
  }
  // The numbers 0 and 1 also count as booleans; any other number is an error.
  if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) {
    v = j.get<long long>() == 1;
    return true;
  }
  return ctx.fail("expected true or false, got " + jsonTypeName(j));
}

bool Codec<std::string>::read(std::string& v, const Json& j, ReadContext& ctx) {
  if (!j.is_string()) return ctx.fail("expected a string, got " + jsonTypeName(j));
  v = j.get<std::string>();
  return true;
}

namespace {
bool readFloats(float* out, std::size_t n, const Json& j, ReadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != n)
    return ctx.fail(std::string("expected ") + what + " as a list of " + std::to_string(n) + " numbers, got " +
                    (j.is_array() ? "a list of " + std::to_string(j.size()) : jsonTypeName(j)));
  for (std::size_t i = 0; i < n; ++i) {
    // The scope adds the element's index to the path, so an error names the exact entry. Elements
    // before a bad one are already in out, which is why the vector codecs read into a local array
    // and assign only on success.
    PathScope scope(ctx, i);
    if (!Codec<float>::read(out[i], j[i], ctx)) return false;
  }
  return true;
}
}  // namespace

bool Codec<Vec2>::read(Vec2& v, const Json& j, ReadContext& ctx) {
  float f[2];
  if (!readFloats(f, 2, j, ctx, "a 2-vector")) return false;
  v = Vec2(f[0], f[1]);
  return true;
}

bool Codec<Vec3>::read(Vec3& v, const Json& j, ReadContext& ctx) {
  float f[3];
  if (!readFloats(f, 3, j, ctx, "a 3-vector")) return false;
  v = Vec3(f[0], f[1], f[2]);
  return true;
}

bool Codec<Vec3>::child(Vec3& v, std::string_view key, Cursor& out, std::string& error) {
  float* p = nullptr;
  if (key == "x" || key == "0") p = &v.x;
  if (key == "y" || key == "1") p = &v.y;
  if (key == "z" || key == "2") p = &v.z;
  if (!p) {
    error = "a 3-vector has x, y and z";
    return false;
  }
  out = Cursor{};
  out.kind = Cursor::Kind::Value;
  // The cursor points at the component inside the live vector, so it is valid only as long as that
  // vector stays where it is.
  out.ptr = p;
  out.type = valueTypeOf<float>();
  return true;
}

bool Codec<Color>::read(Color& v, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      unsigned value = 0;
      auto [ptr, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
      // Parsing must reach the end of the text, so a stray character such as in "#12345g" falls
      // through to the error.
      if (ec == std::errc() && ptr == s.data() + s.size()) {
        // Six digits lack alpha, so they are shifted up and given 0xFF: "#ff8000" becomes
        // 0xFF8000FF, which yields red 1, green 128/255, blue 0 and alpha 1.
        if (s.size() == 7) value = (value << 8) | 0xFFu;
        v = Color(((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
                  (value & 0xFF) / 255.0f);
        return true;
      }
    }
    return ctx.fail("expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"" + s + "\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // The preset 1 supplies the alpha when the list has only three numbers.
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathScope scope(ctx, i);
      if (!Codec<float>::read(f[i], j[i], ctx)) return false;
    }
    v = Color(f[0], f[1], f[2], f[3]);
    return true;
  }
  return ctx.fail("expected a colour as [r, g, b] or [r, g, b, a], got " + jsonTypeName(j));
}

bool Codec<LayerMask>::read(LayerMask& v, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    const auto x = j.get<long long>();
    // The range spans signed and unsigned 32-bit values, so a mask may be written either way: -1
    // and 4294967295 both set all 32 bits.
    if (x < -2147483648LL || x > 0xFFFFFFFFLL) return ctx.fail("layer mask out of range");
    v.bits = static_cast<std::uint32_t>(x);
    return true;
  }
  if (j.is_array()) {
    // Starting from zero makes an empty list mean no layers. The list [0, 3] gives 1 | 8 = 9, and
    // a repeated layer changes nothing.
    v.bits = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
      PathScope scope(ctx, i);
      int layer = 0;
      if (!Codec<int>::read(layer, j[i], ctx)) return false;
      if (layer < 0 || layer > 31) return ctx.fail("layers are 0 to 31");
      v.bits |= 1u << layer;
    }
    return true;
  }
  return ctx.fail("expected a layer mask (a number or a list of layers), got " + jsonTypeName(j));
}

// ---- enums ----------------------------------------------------------------------------------------

bool enumFromJson(const EnumInfo* info, const Json& j, int& out, ReadContext& ctx) {
  // A number is taken without consulting the names, so it works even when info is null.
  // enumToJson() mirrors this by writing the plain number when a value has no name.
  if (j.is_number_integer()) {
    out = j.get<int>();
    return true;
  }
  if (j.is_string() && info) {
    if (info->valueOf(j.get_ref<const std::string&>(), out)) return true;
    std::string names;
    for (auto& [n, v] : info->values) names += (names.empty() ? "" : ", ") + n;
    return ctx.fail("'" + j.get<std::string>() + "' is not a " + info->name + " (" + names + ")");
  }
  return ctx.fail("expected a name or a number, got " + jsonTypeName(j));
}

Json enumToJson(const EnumInfo* info, int v) {
  if (info)
    if (const std::string* n = info->nameOf(v)) return *n;
  return v;
}

// Both lookups give null for an unregistered type. Record reading turns that into an error, while
// enums then accept and write numbers only.
const TypeInfo* typeInfoForId(std::type_index id) { return Registry::get().find(id); }
const EnumInfo* enumInfoForId(std::type_index id) { return Registry::get().findEnum(id); }

// ---- records ----------------------------------------------------------------------------------------

bool readRecordFields(const TypeInfo* type, void* self, const Json& j, ReadContext& ctx) {
  if (!type) return ctx.fail("record type is not registered");
  if (!j.is_object()) return ctx.fail("expected an object with the fields of " + type->name + ", got " + jsonTypeName(j));
  // Walks the fields present in the JSON, not those of the type, so fields left out keep their
  // current values. Fields read before a failure stay changed.
  for (auto it = j.begin(); it != j.end(); ++it) {
    PathScope scope(ctx, it.key());
    const FieldInfo* f = type->findField(it.key());
    if (!f) return ctx.fail("unknown field '" + it.key() + "' of " + type->name);
    if (f->type && f->address) {
      // Marks this field as the owner of the references met while reading its value, so a later
      // read of the same field can cancel them.
      FieldScope field(ctx, self, f);
      if (!f->type->read(f->address(self), it.value(), ctx)) return false;
    } else if (f->setter) {
      // A setter would act on the value, and there is no value type here to check the shape with,
      // so a check passes over it.
      if (ctx.checkOnly) continue;
      std::string err;
      if (!f->setter(self, it.value(), err)) return ctx.fail(err);
    } else {
      return ctx.fail("field '" + it.key() + "' of " + type->name + " cannot be set");
    }
  }
  return true;
}

Json writeRecordFields(const TypeInfo* type, void* self) {
  Json out = Json::object();
  // Goes from the most derived type to its bases; the contains() test below lets a derived field
  // hide a base field of the same name.
  for (const TypeInfo* t = type; t; t = t->base)
    for (const FieldInfo& f : t->fields) {
      if (f.isStatic || out.contains(f.name)) continue;
      // Direct storage is preferred over the accessor, in the same order as when reading. A field
      // with neither is left out of the result.
      if (f.type && f.address)
        out[f.name] = f.type->write(f.address(self));
      else if (f.getter)
        out[f.name] = f.getter(self);
    }
  return out;
}

bool recordChild(const TypeInfo* type, void* self, std::string_view key, Cursor& out, std::string& error) {
  // A null type is treated like a missing field, and the message then omits the type name.
  const FieldInfo* f = type ? type->findField(key) : nullptr;
  if (!f) {
    error = "no field '" + std::string(key) + "'" + (type ? " in " + type->name : std::string());
    return false;
  }
  out = cursorForField(self, *f);
  return true;
}

// ---- curves -----------------------------------------------------------------------------------------

bool readCurve(Curve& c, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "linear") c = Curve::linear();
    else if (s == "easeInOut") c = Curve::easeInOut();
    else if (s == "constant") c = Curve::constant(1.0f);
    else return ctx.fail("unknown curve '" + s + "' (linear, easeInOut, constant or a list of keys)");
    return true;
  }
  if (!j.is_array()) return ctx.fail("expected a curve (a name or a list of [time, value, in, out] keys), got " + jsonTypeName(j));
  // Keys are collected aside and moved into the curve at the end, so a bad key leaves the existing
  // curve untouched.
  std::vector<CurveKey> keys;
  for (std::size_t i = 0; i < j.size(); ++i) {
    PathScope scope(ctx, i);
    const Json& k = j[i];
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return ctx.fail("a curve key is [time, value] or [time, value, in, out]");
    float f[4] = {0, 0, 0, 0};
    for (std::size_t n = 0; n < k.size(); ++n) {
      PathScope s2(ctx, n);
      if (!Codec<float>::read(f[n], k[n], ctx)) return false;
    }
    keys.push_back({f[0], f[1], f[2], f[3]});
  }
  if (keys.size() >= 2) {
    // Two-number keys get smooth tangents from their neighbours.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Each JSON entry added exactly one key, so j[i] and keys[i] match. Keys with four numbers
      // keep the tangents they were given.
      if (j[i].size() == 4) continue;
      // The slope runs from the previous key to the next, with the key itself standing in at
      // either end. For (0, 0), (1, 2), (2, 2) the slopes are 2, 1 and 0. Neighbours at the same
      // time give 0 instead of a division by zero.
      const CurveKey& a = keys[i > 0 ? i - 1 : i];
      const CurveKey& b = keys[i + 1 < keys.size() ? i + 1 : i];
      const float dt = b.time - a.time;
      const float slope = dt != 0 ? (b.value - a.value) / dt : 0.0f;
      keys[i].inTangent = keys[i].outTangent = slope;
    }
  }
  c = Curve(std::move(keys));
  return true;
}

Json writeCurve(const Curve& c) {
  Json out = Json::array();
  // Tangents are written out in full, so reading the list back restores them instead of deriving
  // new ones. A curve read by name comes back as keys, not as its name.
  for (const CurveKey& k : c.keys()) out.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
  return out;
}

// ---- references -------------------------------------------------------------------------------------

namespace detail {

// These overloads let the reference codecs treat objects, transforms and behaviours alike. A
// transform or behaviour is written as the path of its object, and reading finds it again on that
// object by type. The codecs test for an empty reference before calling them.
std::string pathOfTarget(const SceneObject* o) { return o->path(); }
std::string pathOfTarget(const Transform* t) { return t->object()->path(); }
std::string pathOfTarget(const Behaviour* b) { return b->object().path(); }
SceneObject* objectOfTarget(SceneObject* o) { return o; }
SceneObject* objectOfTarget(Transform* t) { return t->object(); }
SceneObject* objectOfTarget(Behaviour* b) { return &b->object(); }
Cursor cursorForTarget(SceneObject* o) { return cursorForObject(o); }
Cursor cursorForTarget(Transform* t) { return cursorForObject(t->object()); }
Cursor cursorForTarget(Behaviour* b) { return cursorForBehaviour(b, b->typeInfo()); }

std::string targetKindName(std::type_index id) {
  // Objects and transforms are named before the registry is asked; an unregistered type gets the
  // general wording.
  if (id == std::type_index(typeid(SceneObject))) return "an object";
  if (id == std::type_index(typeid(Transform))) return "a transform";
  if (const TypeInfo* t = Registry::get().find(id)) return t->name;
  return "a behaviour";
}

}  // namespace detail

Behaviour* refTargetBehaviour(SceneObject* o, const TypeInfo* type) {
  // A missing object or an unregistered type yields null, so lookups can be chained without checks
  // in between.
  if (!o || !type) return nullptr;
  return o->getBehaviour(*type);
}

}  // namespace bd
