/*
 * Gives scene-reading tests a small set of registered types. Each describe function maps field
 * names to members, and registerTestTypes hands them all to the registry along with a handler for
 * the "swatches" section. That handler fills the Swatch assets by name, and Painted holds a swatch
 * through a shared pointer. Holder nests Level and refers to Marker, so one behaviour covers plain
 * values, references, containers and callable operations. Tests must call registerTestTypes before
 * they load files that name these types.
 */
#pragma once
// SPDX-License-Identifier: Apache-2.0
// Small types that exercise every kind of field the scene files carry.
#include "platform/core/registry.h"
#include "platform/core/scene_object.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bd::test {

// The numbers are repeated in the table given to addEnum, so a new or renumbered mode has to be
// changed in both places.
enum class Mode { Fixed = 0, SmoothFollow = 1, MouseOrbit = 2 };

struct Level {
  int Time = 0;
  Ref<Transform> StartingPosition;
  int RewardCash = 0;
  Ref<SceneObject> Obj;
  static void describe(TypeBuilder<Level>& t) {
    t.field("Time", &Level::Time)
        .field("StartingPosition", &Level::StartingPosition)
        .field("RewardCash", &Level::RewardCash)
        .field("Obj", &Level::Obj);
  }
};

class Marker : public Behaviour {
 public:
  int value = 0;
  static void describe(TypeBuilder<Marker>& t) { t.field("value", &Marker::value); }
};

// A named asset that scene files define in a section of their own, as materials are.
struct Swatch {
  static constexpr const char* kAssetKind = "swatch";
  std::string name;
  int shade = 0;
};

class Painted : public Behaviour {
 public:
  std::shared_ptr<Swatch> swatch;
  static void describe(TypeBuilder<Painted>& t) { t.field("swatch", &Painted::swatch); }
};

class Holder : public Behaviour {
 public:
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  Vec3 v{0, 0, 0};
  Color c;
  // Starts at 1, not at the zero enumerator, so an untouched field can be told from one set to
  // Fixed.
  Mode mode = Mode::SmoothFollow;
  LayerMask mask;
  Ref<SceneObject> target;
  Ref<Transform> where;
  Ref<Marker> marker;
  std::vector<Level> levels;
  std::array<Ref<SceneObject>, 3> three;
  std::vector<Ref<SceneObject>> wheels;
  ActionList actions;
  Curve curve;
  // One value serves the whole process, so a change made in one test is still there in the next.
  static inline int shared = 0;
  // Filled by Note in call order; describe leaves it out, so it is not a registered field.
  std::vector<std::string> calls;

  void SetI(int x) { i = x; }
  int Add(int a, int b2) { return a + b2; }
  void Note(std::string what) { calls.push_back(what); }
  // A null object is accepted and leaves everything as it was.
  void Toggle(SceneObject* o, bool on) {
    if (o) o->setActive(on);
  }
  static int Twice(int x) { return 2 * x; }

  static void describe(TypeBuilder<Holder>& t) {
    t.field("i", &Holder::i)
        .field("f", &Holder::f)
        .field("b", &Holder::b)
        .field("s", &Holder::s)
        .field("v", &Holder::v)
        .field("c", &Holder::c)
        .field("mode", &Holder::mode)
        .field("mask", &Holder::mask)
        .field("target", &Holder::target)
        .field("where", &Holder::where)
        .field("marker", &Holder::marker)
        .field("levels", &Holder::levels)
        .field("three", &Holder::three)
        .field("wheels", &Holder::wheels)
        .field("actions", &Holder::actions)
        .field("curve", &Holder::curve)
        .staticField("shared", &Holder::shared)
        .op("SetI", &Holder::SetI)
        .op("Add", &Holder::Add)
        .op("Note", &Holder::Note)
        .op("Toggle", &Holder::Toggle)
        .staticOp("Twice", &Holder::Twice);
  }
};

inline void registerTestTypes() {
  Registry& r = Registry::get();
  r.addEnum<Mode>("Mode", {{"Fixed", 0}, {"SmoothFollow", 1}, {"MouseOrbit", 2}});
  r.add<Level>("Level");
  r.add<Marker>("Marker");
  r.add<Holder>("Holder");
  r.add<Painted>("Painted");
  // "swatches": {"Name": {"shade": 3}, ...}
  r.addSection("swatches", [](const Json& section, ReadContext& ctx) {
    if (!section.is_object()) return ctx.fail("\"swatches\" maps names to swatches");
    for (auto it = section.begin(); it != section.end(); ++it) {
      // Both path scopes last until the end of the iteration, so a missing shade fails under the
      // swatch's name alone, while an unreadable one fails under the name and "shade".
      PathScope s(ctx, it.key());
      auto sw = std::make_shared<Swatch>();
      sw->name = it.key();
      if (!it.value().is_object() || !it.value().contains("shade")) return ctx.fail("a swatch has a \"shade\"");
      PathScope s2(ctx, "shade");
      if (!Codec<int>::read(sw->shade, it.value()["shade"], ctx)) return false;
      // Added only once its shade has been read, so a bad entry never becomes an asset; entries
      // before it have already been added.
      Assets<Swatch>::add(it.key(), sw);
    }
    return true;
  });
}

}  // namespace bd::test
