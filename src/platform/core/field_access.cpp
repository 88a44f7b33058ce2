// SPDX-License-Identifier: Apache-2.0
// Navigation of live values for the driver's get/set: fields, records, list entries, references
// to objects and behaviours, and the built-in properties of objects (active, position, ...).
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace bd {

// Walks live values one key at a time with a Cursor, then reads or writes where it stops. navigate
// changes the cursor in place according to its kind: a Value is a pointer to typed memory, an
// Object or Behaviour is looked up by name, and a property reached through a getter is first read
// into Json, after which the walk goes on inside that copy as a Constant. readCursor and
// writeCursor switch on the same kinds, but only Value, Property and ObjectProperty can be
// written.
Cursor cursorForObject(SceneObject* o) {
  Cursor c;
  c.kind = Cursor::Kind::Object;
  c.object = o;
  return c;
}

// A given type decides which fields the cursor offers, in place of the behaviour's own type.
// Without one, b is dereferenced and must not be null.
Cursor cursorForBehaviour(Behaviour* b, const TypeInfo* type) {
  Cursor c;
  c.kind = Cursor::Kind::Behaviour;
  c.behaviour = b;
  c.typeInfo = type ? type : b->typeInfo();
  return c;
}

// A field with a type and an address becomes a pointer into the live record, so deeper steps and
// writes act on it directly. Other fields go through getter and setter; that cursor keeps a
// pointer to f, which must outlive it.
Cursor cursorForField(void* self, const FieldInfo& f) {
  Cursor c;
  if (f.type && f.address) {
    c.kind = Cursor::Kind::Value;
    c.ptr = f.address(self);
    c.type = f.type;
  } else {
    c.kind = Cursor::Kind::Property;
    c.ptr = self;
    c.field = &f;
  }
  return c;
}

namespace {

// A name listed here also needs a branch in objectProperty, or it reads as null, and one in
// writeCursor if it is to be settable.
const char* const kObjectProperties[] = {"active",   "activeSelf", "activeInHierarchy", "name",        "tag",
                                         "layer",    "position",   "localPosition",     "eulerAngles", "localEulerAngles",
                                         "scale",    "childCount", "path",              "parent"};

bool isObjectProperty(std::string_view key) {
  for (const char* p : kObjectProperties)
    if (key == p) return true;
  return false;
}

Json objectProperty(SceneObject* o, std::string_view p) {
  if (p == "active" || p == "activeSelf") return o->activeSelf();
  if (p == "activeInHierarchy") return o->activeInHierarchy();
  if (p == "name") return o->name();
  if (p == "tag") return o->tag();
  if (p == "layer") return o->layer();
  if (p == "position") return writeValue(o->transform().position());
  if (p == "localPosition") return writeValue(o->transform().localPosition());
  if (p == "eulerAngles") return writeValue(o->transform().eulerAngles());
  if (p == "localEulerAngles") return writeValue(o->transform().localEulerAngles());
  if (p == "scale") return writeValue(o->transform().localScale());
  if (p == "childCount") return o->transform().childCount();
  if (p == "path") return o->path();
  // The parent is given as its path, so a further key after "parent" fails: a string has no parts.
  if (p == "parent") return o->parent() ? Json(o->parent()->path()) : Json(nullptr);
  return nullptr;
}

// Looks for a built-in property first, then a behaviour type, then a child, so a child called
// "name" or "scale" cannot be reached by that key. A key that names a registered behaviour type
// fails when the object has none, without trying the children. On failure c is unchanged.
bool navigateObject(Cursor& c, std::string_view key, std::string& error) {
  SceneObject* o = c.object;
  if (!o || !o->alive()) {
    error = "the object is gone";
    return false;
  }
  if (isObjectProperty(key)) {
    Cursor n;
    n.kind = Cursor::Kind::ObjectProperty;
    n.object = o;
    n.property = std::string(key);
    c = std::move(n);
    return true;
  }
  if (const TypeInfo* t = Registry::get().find(key); t && t->isBehaviour) {
    Behaviour* b = o->getBehaviour(*t);
    if (!b) {
      error = "object '" + o->path() + "' has no " + t->name;
      return false;
    }
    c = cursorForBehaviour(b, t);
    return true;
  }
  if (SceneObject* child = o->findChild(key)) {
    c = cursorForObject(child);
    return true;
  }
  error = "object '" + o->path() + "' has no property, behaviour or child '" + std::string(key) + "'";
  return false;
}

bool navigateConstant(Cursor& c, std::string_view key, std::string& error) {
  const Json& j = c.constant;
  if (j.is_object()) {
    auto it = j.find(std::string(key));
    if (it == j.end()) {
      error = "no part '" + std::string(key) + "'";
      return false;
    }
    // The part lives inside c.constant, so it is copied out before its container is overwritten.
    Json next = *it;
    c.constant = std::move(next);
    return true;
  }
  if (j.is_array()) {
    std::size_t i = 0;
    // Arrays answer to x, y and z as well as to indices: "y" in [4, 5, 6] becomes "1" and gives 5.
    if (key == "x") key = "0";
    else if (key == "y") key = "1";
    else if (key == "z") key = "2";
    if (!parseIndex(key, j.size(), i, error)) return false;
    Json next = j[i];
    c.constant = std::move(next);
    return true;
  }
  error = "a " + jsonTypeName(j) + " has no part '" + std::string(key) + "'";
  return false;
}

}  // namespace

bool navigate(Cursor& c, std::string_view key, std::string& error) {
  switch (c.kind) {
    case Cursor::Kind::Value:
      if (!c.type->child) {
        error = "a " + c.type->name + " has no part '" + std::string(key) + "'";
        return false;
      }
      {
        // The child step fills a separate cursor, so c stays valid while its pointer is in use and
        // is unchanged if the step fails.
        Cursor out;
        if (!c.type->child(c.ptr, key, out, error)) return false;
        c = std::move(out);
      }
      return true;
    case Cursor::Kind::Object: return navigateObject(c, key, error);
    case Cursor::Kind::Behaviour: {
      Behaviour* b = c.behaviour;
      if (!b || !b->alive()) {
        error = "the behaviour is gone";
        return false;
      }
      // The behaviour's own fields come first, so a field called "name" hides the name of its
      // object.
      if (const FieldInfo* f = c.typeInfo ? c.typeInfo->findField(key) : nullptr) {
        c = cursorForField(b, *f);
        return true;
      }
      // Not a field: perhaps a property of its object (name, active, ...) or a sibling behaviour.
      const std::string typeName = c.typeInfo ? c.typeInfo->name : std::string("the behaviour");
      // This overwrites the behaviour cursor, which is why the type name was copied beforehand. If
      // the lookup fails, c is left on the object.
      c = cursorForObject(&b->object());
      if (navigateObject(c, key, error)) return true;
      error = "no field '" + std::string(key) + "' in " + typeName + " (nor a property, behaviour or child of '" +
              b->object().path() + "')";
      return false;
    }
    case Cursor::Kind::Property:
    case Cursor::Kind::ObjectProperty: {
      // The value is read before c is reset, since reading needs the old cursor. What follows is a
      // copy, so a part of a property, such as one axis of position, can be read but not set;
      // position has to be written whole.
      Json v = readCursor(c);
      c = Cursor{};
      c.kind = Cursor::Kind::Constant;
      c.constant = std::move(v);
      return navigateConstant(c, key, error);
    }
    case Cursor::Kind::Constant: return navigateConstant(c, key, error);
    case Cursor::Kind::None: break;
  }
  error = "nothing to look into";
  return false;
}

Json readCursor(const Cursor& c) {
  switch (c.kind) {
    case Cursor::Kind::Value: return c.type->write(c.ptr);
    // An object reads as its path rather than its contents, and as null once it is no longer
    // alive.
    case Cursor::Kind::Object: return (c.object && c.object->alive()) ? Json(c.object->path()) : Json(nullptr);
    case Cursor::Kind::Behaviour:
      if (!c.behaviour || !c.behaviour->alive()) return nullptr;
      return writeRecordFields(c.typeInfo, c.behaviour);
    case Cursor::Kind::Property: return c.field->getter ? c.field->getter(c.ptr) : Json(nullptr);
    case Cursor::Kind::ObjectProperty: return objectProperty(c.object, c.property);
    case Cursor::Kind::Constant: return c.constant;
    case Cursor::Kind::None: break;
  }
  return nullptr;
}

bool writeCursor(const Cursor& c, const Json& v, std::string& error) {
  switch (c.kind) {
    case Cursor::Kind::Value: {
      ReadContext ctx;
      if (!c.type->read(c.ptr, v, ctx)) {
        error = ctx.error;
        return false;
      }
      return true;
    }
    case Cursor::Kind::Property:
      if (!c.field->setter) {
        error = "'" + c.field->name + "' is read-only";
        return false;
      }
      return c.field->setter(c.ptr, v, error);
    case Cursor::Kind::ObjectProperty: {
      SceneObject* o = c.object;
      ReadContext ctx;
      const std::string& p = c.property;
      // Each branch decodes into a local and applies it only when decoding succeeded, so a value
      // of the wrong shape leaves the object as it was.
      bool ok = true;
      if (p == "active" || p == "activeSelf") {
        bool b = false;
        ok = Codec<bool>::read(b, v, ctx);
        if (ok) o->setActive(b);
      } else if (p == "name" || p == "tag") {
        std::string s;
        ok = Codec<std::string>::read(s, v, ctx);
        if (ok) (p == "name") ? o->setName(s) : o->setTag(s);
      } else if (p == "layer") {
        int l = 0;
        ok = Codec<int>::read(l, v, ctx);
        if (ok) o->setLayer(l);
      } else if (p == "position" || p == "localPosition" || p == "eulerAngles" || p == "localEulerAngles" ||
                 p == "scale") {
        Vec3 x;
        ok = Codec<Vec3>::read(x, v, ctx);
        if (ok) {
          Transform& t = o->transform();
          if (p == "position") t.setPosition(x);
          if (p == "localPosition") t.setLocalPosition(x);
          if (p == "eulerAngles") t.setEulerAngles(x);
          if (p == "localEulerAngles") t.setLocalEulerAngles(x);
          if (p == "scale") t.setLocalScale(x);
        }
      } else {
        // Of the listed properties, activeInHierarchy, childCount, path and parent end here.
        error = "'" + p + "' is read-only";
        return false;
      }
      if (!ok) error = ctx.error;
      return ok;
    }
    default: error = "this value cannot be set"; return false;
  }
}

}  // namespace bd
