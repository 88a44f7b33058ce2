// SPDX-License-Identifier: Apache-2.0
#include "core_fixture.h"
#include "test_types.h"

#include "platform/core/scene_loader.h"

#include <filesystem>
#include <fstream>

namespace bd {
namespace {

using test::Holder;
using test::Marker;
using test::Painted;

// Loads scene files, good and broken, and checks the objects, values and references built from
// them, or the error message that comes instead. Tests go through SceneManager::loadFile, which
// makes the loaded scene the active one, or through SceneLoader::loadText, which hands back a
// scene to inspect, or null with the error filled in. Later tests cover includes: an included
// prefab brings its own sections, overrides reach into its children, and "./" paths follow the
// outermost include's name. Tables of JSON snippets drive the parameterised tests, so a new case
// is mostly a new row.
const std::filesystem::path kScenes = std::filesystem::path(BD_SOURCE_DIR) / "tests/core/scenes";

class SceneFileTest : public test::CoreTest {
 protected:
  // The loader looks up behaviour types, fields and operations by name, so the test types have to
  // be registered before a file that mentions them is loaded.
  void SetUp() override {
    CoreTest::SetUp();
    test::registerTestTypes();
  }
};

TEST_F(SceneFileTest, GoodFileBuildsEveryFieldKind) {
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadFile(kScenes / "good.json", "Good", 0, &error)) << error;
  Scene* s = SceneManager::get().activeScene();
  EXPECT_EQ(s->settings["sky"], "SkyDay");
  auto* h = s->find("Main")->getBehaviour<Holder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->object().name(), "Main");
  EXPECT_EQ(h->i, 3);
  EXPECT_FLOAT_EQ(h->f, 2.5f);
  EXPECT_TRUE(h->b);
  EXPECT_EQ(h->s, "hello");
  EXPECT_EQ(h->v, Vec3(1, 2, 3));
  EXPECT_EQ(h->c, Color(1, 0, 0, 128 / 255.0f));
  EXPECT_EQ(h->mode, test::Mode::MouseOrbit);
  EXPECT_TRUE(h->mask.contains(12));
  EXPECT_FALSE(h->mask.contains(5));
  // path() gives the names from the root down, so this also shows that the reference reached the
  // nested CP2 under Track and not some other object of that name.
  EXPECT_EQ(h->target->path(), "Track/CP2");
  EXPECT_EQ(h->where->position(), Vec3(1, 2, 3));
  ASSERT_TRUE(h->marker);
  EXPECT_EQ(h->marker->value, 7);  // the include's override wins over the included file
  ASSERT_EQ(h->levels.size(), 2u);
  EXPECT_EQ(h->levels[0].Time, 300);
  EXPECT_EQ(h->levels[0].Obj->name(), "Track");
  // The second record has no starting position: the reference is empty, and that is no load error.
  EXPECT_FALSE(h->levels[1].StartingPosition);
  EXPECT_EQ(h->three[2]->name(), "CP3");
  EXPECT_NEAR(h->curve.evaluate(0.5f), 0.5f, 1e-5f);

  // The include was renamed and moved, and "./" paths inside it follow the new name.
  SceneObject* part = s->find("PartA");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->transform().position(), Vec3(10, 0, 0));
  EXPECT_NE(part->findChild("Extra"), nullptr);
  auto* inner = part->findChild("Inner")->getBehaviour<Holder>();
  EXPECT_EQ(inner->target->path(), "PartA/Sibling");

  // Action lists run in order, on objects, behaviours and class-level operations.
  EXPECT_FALSE(s->find("Track")->activeSelf());
  // Loading stores the actions without running them: i is still 3 and Track still hidden until
  // this call, which sets i to 42 and shows Track.
  h->actions.run();
  EXPECT_EQ(h->i, 42);
  EXPECT_TRUE(s->find("Track")->activeSelf());
  inner->actions.run();
  EXPECT_FALSE(s->find("PartA/Sibling")->activeSelf());
}

struct BadFile {
  // Becomes the end of the test's name, so it has to be unique in its table and made of letters,
  // digits or underscores.
  const char* label;
  const char* text;
  const char* expected;  // part of the message, beside the file name and JSON path
  // Searched for as a part of the message, so a row may give the tail of the JSON path alone, or
  // put the file name and line in front of it.
  const char* pointer;
};

class BadSceneFiles : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

// A good scene is loaded first so that there is something to lose: the failed load must report the
// mistake and leave "Good" active with its Holder alive.
TEST_P(BadSceneFiles, FailWithOneClearMessageAndKeepTheCurrentScene) {
  const BadFile& bad = GetParam();
  std::string error;
  ASSERT_TRUE(SceneManager::get().loadFile(kScenes / "good.json", "Good", 0, &error)) << error;
  const std::filesystem::path file = tempFile("bad_scene.json");
  {
    // The inner block closes the stream, and so writes the text out, before loadFile() opens the
    // same file.
    std::ofstream out(file);
    out << bad.text;
  }
  // Emptied so that the searches below can match nothing but the message of the second load.
  error.clear();
  EXPECT_FALSE(SceneManager::get().loadFile(file, "Bad", 1, &error));
  EXPECT_NE(error.find("bad_scene.json"), std::string::npos) << error;
  EXPECT_NE(error.find(bad.expected), std::string::npos) << error;
  EXPECT_NE(error.find(bad.pointer), std::string::npos) << error;
  EXPECT_EQ(SceneManager::get().activeScene()->name(), "Good");
  EXPECT_NE(findObjectOfType<Holder>(), nullptr);
  EXPECT_TRUE(log::contains("was not loaded"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFiles,
    ::testing::Values(
        BadFile{"InvalidJson", R"({"objects": [{"name": "A",}]})", "invalid JSON at line 1", ""},
        BadFile{"NotAnObject", R"("hello")", "a scene file is a JSON object", "at /"},
        BadFile{"UnknownType", R"({"objects": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})",
                "unknown behaviour type 'Nope'", "/objects/0/behaviours/0/type"},
        BadFile{"UnknownField", R"({"objects": [{"behaviours": [{"type": "Holder", "fields": {"zz": 1}}]}]})",
                "unknown field 'zz' of Holder", "/objects/0/behaviours/0/fields/zz"},
        BadFile{"WrongValueType", R"({"objects": [{"behaviours": [{"type": "Holder", "fields": {"i": "three"}}]}]})",
                "expected an integer, got a string", "/objects/0/behaviours/0/fields/i"},
        BadFile{"WrongNestedValue",
                R"({"objects": [{"behaviours": [{"type": "Holder", "fields": {"levels": [{"Time": 1}, {"Time": true}]}}]}]})",
                "expected an integer", "/fields/levels/1/Time"},
        BadFile{"MissingReference", R"({"objects": [{"behaviours": [{"type": "Holder", "fields": {"target": "Nowhere/X"}}]}]})",
                "reference 'Nowhere/X': no such object", "/fields/target"},
        BadFile{"ReferenceWithoutBehaviour",
                R"({"objects": [{"name": "M"}, {"behaviours": [{"type": "Holder", "fields": {"marker": "M"}}]}]})",
                "object has no Marker", "/objects/1/behaviours/0/fields/marker"},
        BadFile{"ArrayOfWrongLength",
                R"({"objects": [{"name": "A"}, {"behaviours": [{"type": "Holder", "fields": {"three": ["A", "A"]}}]}]})",
                "expected exactly 3 entries, got 2", "/fields/three"},
        BadFile{"UnknownOperation",
                R"({"objects": [{"name": "A", "behaviours": [{"type": "Holder", "fields": {"actions": [{"target": "A", "type": "Holder", "op": "Fly"}]}}]}]})",
                "unknown operation 'Fly' of Holder", "/fields/actions/0/op"},
        BadFile{"WrongArgumentType",
                R"({"objects": [{"name": "A", "behaviours": [{"type": "Holder", "fields": {"actions": [{"target": "A", "type": "Holder", "op": "SetI", "args": ["x"]}]}}]}]})",
                "expected an integer", "/fields/actions/0/args/0"},
        BadFile{"UnknownEnumName", R"({"objects": [{"behaviours": [{"type": "Holder", "fields": {"mode": "Sideways"}}]}]})",
                "'Sideways' is not a Mode", "/fields/mode"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"name": "A", "colour": 3}]})",
                "unknown key 'colour' of an object (name, tag, layer, active, position, rotation, scale, behaviours, children)",
                "/objects/0/colour"},
        BadFile{"UnknownIncludeKey", R"({"objects": [{"include": "x.json", "behaviours": []}]})",
                "unknown key 'behaviours' of an include (include, override, name, tag, layer, active, position, rotation, "
                "scale, children)",
                "/objects/0/behaviours"},
        BadFile{"ErrorAfterComments", "{\"objects\": [ // the roots\n  /* one {\"tag\": [ */ {\"name\": \"A\",\n \"tag\": 3}]}",
                "expected a string, got an integer", "bad_scene.json:3 at /objects/0/tag"},
        BadFile{"ReferenceErrorNamesItsLine", "{\"objects\": [\n{\"name\": \"A\"},\n{\"behaviours\": [{\"type\": \"Holder\",\n \"fields\": {\"target\": \"B\"}}]}]}",
                "reference 'B': no such object", "bad_scene.json:4 at /objects/1/behaviours/0/fields/target"},
        BadFile{"LayerOutOfRange", R"({"objects": [{"name": "A", "layer": 40}]})", "layers are 0 to 31", "/objects/0/layer"},
        BadFile{"UnknownSection", R"({"wizards": {}, "objects": []})", "unknown section 'wizards'", "/wizards"},
        BadFile{"MissingInclude", R"({"objects": [{"include": "no_such_file.json"}]})", "cannot include 'no_such_file.json'",
                "/objects/0/include"},
        BadFile{"DeepNesting", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
                "nested more than", ""},
        BadFile{"Empty", "", "invalid JSON", ""},
        BadFile{"UnterminatedComment", "{\"objects\": [] /* no end", "invalid JSON at line 1", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// Loading must stop with an error instead of following the includes round for ever, and the
// message has to name cycle_b.json although the load began at cycle_a.json.
TEST_F(SceneFileTest, IncludeCycleIsAnError) {
  std::string error;
  EXPECT_FALSE(SceneManager::get().loadFile(kScenes / "cycle_a.json", "Cycle", 0, &error));
  EXPECT_NE(error.find("include cycle"), std::string::npos) << error;
  EXPECT_NE(error.find("cycle_b.json"), std::string::npos) << error;
}

TEST_F(SceneFileTest, NothingRunsBeforeTheWholeFileIsGood) {
  // A file whose last reference is bad must not have created any of its earlier objects.
  std::string error;
  // The first object, with its Marker, is fine; the second refers to "Z", which does not exist.
  // The whole text is refused, so the result is null and a search finds no Marker left over from
  // the first object.
  auto staged = SceneLoader::loadText(
      R"({"objects": [{"name": "A", "behaviours": [{"type": "Marker"}]}, {"behaviours": [{"type": "Holder", "fields": {"target": "Z"}}]}]})",
      "inline", kScenes, "X", 0, error);
  EXPECT_EQ(staged, nullptr);
  EXPECT_EQ(findObjectOfType<Marker>(true), nullptr);
}

// A prefab (kit.json) with its own swatches, a variant of it written as changes only
// (kit_red.json includes kit.json), and a scene placing both (kits.json).
class IncludedKits : public SceneFileTest {
 protected:
  void SetUp() override {
    SceneFileTest::SetUp();
    std::string error;
    ASSERT_TRUE(SceneManager::get().loadFile(kScenes / "kits/kits.json", "Kits", 0, &error)) << error;
    scene = SceneManager::get().activeScene();
  }
  // Reports a missing object with its path but does not end the test, since a fatal assertion
  // cannot be used in a function that returns a value. Callers that use the result directly depend
  // on the object being there.
  SceneObject* at(const char* path) {
    SceneObject* o = scene->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  // Gives -1 when the object or its Marker is missing, so the comparison in the test fails with a
  // readable value instead of following a null pointer.
  int markerAt(const char* path) {
    SceneObject* o = at(path);
    return o && o->getBehaviour<Marker>() ? o->getBehaviour<Marker>()->value : -1;
  }
  Scene* scene = nullptr;
};

TEST_F(IncludedKits, AnIncludedFileBringsItsOwnSections) {
  // Each file's swatches were defined before its objects asked for them by name.
  ASSERT_TRUE(at("Kit")->getBehaviour<Painted>()->swatch);
  EXPECT_EQ(at("Kit")->getBehaviour<Painted>()->swatch->shade, 3);
  EXPECT_EQ(at("Red")->getBehaviour<Painted>()->swatch->name, "KitRed");
  EXPECT_EQ(at("P1")->getBehaviour<Painted>()->swatch->name, "PairPaint");
  EXPECT_NE(at("P2"), nullptr);
}

TEST_F(IncludedKits, AnOverrideReachesTheIncludedObjectsChildren) {
  // The prefab itself is untouched.
  EXPECT_EQ(markerAt("Kit/Model/Body"), 10);
  EXPECT_EQ(at("Kit/Model/Body")->transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_TRUE(at("Kit/Model/Body/Lamp")->activeSelf());
  // Asks the scene directly because the object should be absent, and at() would record a failure
  // for that.
  EXPECT_EQ(scene->find("Kit/Model/Body/Roof"), nullptr);

  // The variant moved the body, changed its behaviour, hid a grandchild and added a child.
  EXPECT_EQ(markerAt("Red 2/Model/Body"), 20);
  EXPECT_EQ(at("Red 2/Model/Body")->transform().localPosition(), Vec3(0, 2, 0));
  EXPECT_FALSE(at("Red 2/Model/Body/Lamp")->activeSelf());
  EXPECT_NE(at("Red 2/Model/Body/Roof"), nullptr);
  // "./Model/Marker" is the child of that name, not the Marker behaviour of the kit.
  EXPECT_FALSE(at("Red 2/Model/Marker")->activeSelf());
  // The kit's own Marker on the root keeps its value; the overrides meant for children did not
  // land on it.
  EXPECT_EQ(markerAt("Red 2"), 1);

  // An override of the variant applies after the variant's own.
  EXPECT_EQ(markerAt("Red/Model/Body"), 30);
  EXPECT_EQ(at("Red")->transform().localPosition(), Vec3(5, 0, 0));
}

TEST_F(IncludedKits, PathsInsideAPrefabFollowTheNameOfTheOutermostInclude) {
  // kit.json's "./Model/Body" is written two includes down; it must not land on the first kit.
  EXPECT_EQ(at("Red/Pointer")->getBehaviour<Holder>()->target->path(), "Red/Model/Body");
  // The same prefab stands in the scene three times under different names, and each Pointer has to
  // find the Body of its own copy.
  EXPECT_EQ(at("Red 2/Pointer")->getBehaviour<Holder>()->target->path(), "Red 2/Model/Body");
  EXPECT_EQ(at("Kit/Pointer")->getBehaviour<Holder>()->target->path(), "Kit/Model/Body");
  // Inside an override, "./" is the included object.
  EXPECT_EQ(at("Red/Model/Body/Roof")->getBehaviour<Holder>()->target->path(), "Red/Model/Body/Lamp");
}

// An override replaces a field the prefab (axle.json) had already set to references of its own:
// the prefab's references, still waiting for the file to be built, must not land in the new value
// (nor in the memory of the list it replaced).
struct ReplacedField {
  const char* label;
  // Names a field of Holder; it is used both to build the override and to look the field up again
  // afterwards.
  const char* field;
  const char* value;     // the override's value of the field
  const char* expected;  // the field afterwards, as the driver reads it
};

class OverriddenReferences : public SceneFileTest, public ::testing::WithParamInterface<ReplacedField> {};

TEST_P(OverriddenReferences, HoldWhatTheOverrideSaysAndNothingOfThePrefabs) {
  const ReplacedField& c = GetParam();
  // The value is pasted in as raw JSON, so a string needs its own quotes in the table. Field
  // "target" with value null gives an override of {"Holder": {"target": null}} on axle.json.
  const std::string text = R"({"objects": [{"include": "axle.json", "override": {"Holder": {")" + std::string(c.field) +
                           R"(": )" + c.value + "}}}]}";
  std::string error;
  // The folder argument is where "axle.json" is looked for. The scene is inspected as returned,
  // without being made the active one.
  auto staged = SceneLoader::loadText(text, "inline", kScenes / "kits", "X", 0, error);
  ASSERT_NE(staged, nullptr) << error;
  auto* h = staged->find("Axle")->getBehaviour<Holder>();
  const FieldInfo* f = Registry::get().find("Holder")->findField(c.field);
  // Turns the field back into JSON through its registered type and compares parsed values, so the
  // spacing and line breaks in the table do not matter.
  EXPECT_EQ(f->type->write(f->address(h)), Json::parse(c.expected));
}

// A "./C" in an override comes back as "Axle/C", since the included object is called Axle. The
// override replaces the whole list and does not merge with the prefab's: in RecordsReplacedByMore
// the empty record {} reads back with zeros and nulls, not with what the prefab had at that
// position. The wheel lists cover growing, emptying and shrinking, because the prefab's own
// references must not be written to places in a list that has since been replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, OverriddenReferences,
    ::testing::Values(
        ReplacedField{"ListGrowsPastItsSpace", "wheels", R"(["./A", "./B", "./C", "./D", "./E", "./F"])",
                      R"(["Axle/A", "Axle/B", "Axle/C", "Axle/D", "Axle/E", "Axle/F"])"},
        ReplacedField{"ListEmptied", "wheels", "[]", "[]"},
        ReplacedField{"ListShrinks", "wheels", R"(["./C"])", R"(["Axle/C"])"},
        ReplacedField{"ReferenceCleared", "target", "null", "null"},
        ReplacedField{"ReferenceMoved", "target", R"("./C")", R"("Axle/C")"},
        ReplacedField{"RecordsReplacedByFewer", "levels", R"([{"Obj": "./C"}])",
                      R"([{"Time": 0, "StartingPosition": null, "RewardCash": 0, "Obj": "Axle/C"}])"},
        ReplacedField{"RecordsReplacedByMore", "levels", R"([{"Obj": "./C"}, {}, {"StartingPosition": "./D"}])",
                      R"([{"Time": 0, "StartingPosition": null, "RewardCash": 0, "Obj": "Axle/C"},
                          {"Time": 0, "StartingPosition": null, "RewardCash": 0, "Obj": null},
                          {"Time": 0, "StartingPosition": "Axle/D", "RewardCash": 0, "Obj": null}])"},
        ReplacedField{"ActionsRetargeted", "actions",
                      R"([{"target": "./C", "type": "SceneObject", "op": "SetActive", "args": [true]},
                          {"target": "./D", "type": "SceneObject", "op": "SetActive", "args": [true]}])",
                      R"([{"target": "Axle/C", "type": "SceneObject", "op": "SetActive", "args": [true]},
                          {"target": "Axle/D", "type": "SceneObject", "op": "SetActive", "args": [true]}])"}),
    [](const auto& info) { return std::string(info.param.label); });

// The counterpart of the table above: dropping the prefab's pending references for "wheels" must
// not drop those of the other fields. The target, both levels and the action's target still
// resolve to Axle/A and Axle/B, as the prefab set them.
TEST_F(SceneFileTest, AnOverrideOfOneFieldKeepsThePrefabsOtherReferences) {
  std::string error;
  auto staged = SceneLoader::loadText(
      R"({"objects": [{"include": "axle.json", "override": {"Holder": {"wheels": ["./F"]}}}]})", "inline",
      kScenes / "kits", "X", 0, error);
  ASSERT_NE(staged, nullptr) << error;
  auto* h = staged->find("Axle")->getBehaviour<Holder>();
  EXPECT_EQ(h->target->path(), "Axle/A");
  ASSERT_EQ(h->levels.size(), 2u);
  EXPECT_EQ(h->levels[0].StartingPosition->object()->path(), "Axle/B");
  EXPECT_EQ(h->levels[1].Obj->path(), "Axle/B");
  ASSERT_EQ(h->actions.actions().size(), 1u);
  EXPECT_EQ(h->actions.actions()[0].target->path(), "Axle/A");
}

struct BadInclude {
  const char* label;
  const char* text;
  const char* expected;
  const char* where;  // file (and line) with the JSON path
};

class BadIncludes : public SceneFileTest, public ::testing::WithParamInterface<BadInclude> {};

// Loads from text with the kits folder as base, so the rows can include the prefabs there while
// their own mistakes are reported under the name "inline".
TEST_P(BadIncludes, FailWithTheFileAndPathOfTheMistake) {
  std::string error;
  auto staged = SceneLoader::loadText(GetParam().text, "inline", kScenes / "kits", "X", 0, error);
  EXPECT_EQ(staged, nullptr);
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
}

// The place reported is where the mistake is written. A wrong override is the fault of the
// including text, hence "inline:1" and a path through /objects/0/override; a mistake inside an
// included file names that file, with a path from its own root, as in "broken_kit.json:5 at
// /behaviours/0/fields/value". An override key may be a behaviour type or a child's path, so
// "Model/Wheel" is refused as neither. A file holding one object may have sections beside the
// object's keys, which is why kit_odd.json gets a longer list of allowed keys.
INSTANTIATE_TEST_SUITE_P(
    Table, BadIncludes,
    ::testing::Values(
        BadInclude{"NoSuchChild", R"({"objects": [{"include": "kit.json", "override": {"Model/Wheel": {"active": false}}}]})",
                   "'Kit' has no child 'Model/Wheel' (nor is it a behaviour type)", "inline:1 at /objects/0/override/Model/Wheel"},
        BadInclude{"ChildWithoutTheBehaviour",
                   R"({"objects": [{"include": "kit.json", "override": {"Model": {"Marker": {"value": 2}}}}]})",
                   "'Model' has no Marker", "/objects/0/override/Model/Marker"},
        BadInclude{"ChildNameIsNotOverridable",
                   R"({"objects": [{"include": "kit.json", "override": {"Model/Body": {"name": "Chassis"}}}]})",
                   "'name' cannot be overridden", "/objects/0/override/Model/Body/name"},
        BadInclude{"WrongFieldInAChild",
                   R"({"objects": [{"include": "kit.json", "override": {"Model/Body": {"Marker": {"value": "x"}}}}]})",
                   "expected an integer", "/objects/0/override/Model/Body/Marker/value"},
        BadInclude{"SeveralObjectsRenamed", R"({"objects": [{"include": "pair.json", "name": "Pair"}]})",
                   "a file of several objects is included as it stands", "/objects/0/include"},
        BadInclude{"ErrorInsideTheIncludedFile", R"({"objects": [{"include": "broken_kit.json"}]})",
                   "expected an integer, got a string", "broken_kit.json:5 at /behaviours/0/fields/value"},
        BadInclude{"UnknownKeyBesideTheIncludedObject", R"({"objects": [{"include": "pair.json"}, {"include": "kit_odd.json"}]})",
                   "unknown key 'wheels' of an object (name, tag, layer, active, position, rotation, scale, behaviours, "
                   "children, or a section: settings, swatches)",
                   "kit_odd.json:1 at /wheels"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace bd
