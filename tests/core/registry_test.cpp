// SPDX-License-Identifier: Apache-2.0
#include "core_fixture.h"
#include "test_types.h"

namespace bd {
namespace {

using test::Holder;

// Checks access to behaviours by name: dotted paths that read and write fields, operations called
// with JSON arguments, and static members that need no object. The fixture registers the test
// types, loads good.json and keeps the Holder on "Main"; tests then move a Cursor one path part at
// a time with navigate() and use readCursor() or writeCursor() where it ends up.
class RegistryTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    test::registerTestTypes();
    std::string error;
    // The types must be registered by now, since the file names them. If the load fails, the
    // assertion leaves SetUp before holder is set and the test body does not run.
    ASSERT_TRUE(SceneManager::get().loadFile(std::filesystem::path(BD_SOURCE_DIR) / "tests/core/scenes/good.json",
                                             "Good", 0, &error))
        << error;
    holder = SceneManager::get().activeScene()->find("Main")->getBehaviour<Holder>();
  }
  // Splits the path at its dots and navigates part by part: "levels.0.Time" goes through "levels",
  // "0" and "Time". A failed step comes back as an "error: ..." string, so tests can compare
  // values and failures alike.
  Json get(std::string_view expr) {
    Cursor c = cursorForBehaviour(holder, holder->typeInfo());
    std::string error;
    std::size_t start = 0;
    while (start < expr.size()) {
      std::size_t dot = expr.find('.', start);
      // The last part has no dot after it: dot becomes the size, start then passes the end and the
      // loop stops.
      if (dot == std::string_view::npos) dot = expr.size();
      if (!navigate(c, expr.substr(start, dot - start), error)) return Json("error: " + error);
      start = dot + 1;
    }
    return readCursor(c);
  }
  Holder* holder = nullptr;
};

TEST_F(RegistryTest, NavigatesRecordsListsAndReferences) {
  EXPECT_EQ(get("levels.0.Time"), 300);
  EXPECT_EQ(get("levels.count"), 2);
  EXPECT_EQ(get("levels.0.Obj"), "Track");
  // A reference reads as its object's path, but a further part steps through it to the object's
  // own properties.
  EXPECT_EQ(get("levels.0.Obj.active"), false);
  EXPECT_EQ(get("levels.0.StartingPosition.position.y"), 2.0);
  EXPECT_EQ(get("marker.value"), 7);
  EXPECT_EQ(get("mode"), "MouseOrbit");
  EXPECT_EQ(get("enabled"), true);
  EXPECT_EQ(get("v.z"), 3.0);
  EXPECT_EQ(get("name"), "Main");  // falls back to the holder's object
  EXPECT_EQ(get("levels.5"), "error: index 5 is out of range (size 2)");
  EXPECT_EQ(get("levels.1.Obj.active"), "error: the reference is empty");
}

TEST_F(RegistryTest, WritesFieldsAndObjectProperties) {
  std::string error;
  Cursor c = cursorForBehaviour(holder, holder->typeInfo());
  ASSERT_TRUE(navigate(c, "levels", error));
  ASSERT_TRUE(navigate(c, "1", error));
  ASSERT_TRUE(navigate(c, "RewardCash", error));
  ASSERT_TRUE(writeCursor(c, 999, error)) << error;
  EXPECT_EQ(holder->levels[1].RewardCash, 999);
  EXPECT_FALSE(writeCursor(c, "lots", error));
  EXPECT_NE(error.find("expected an integer"), std::string::npos);

  // navigate() moves the cursor it is given, so a second path needs a fresh one from the holder.
  Cursor o = cursorForBehaviour(holder, holder->typeInfo());
  ASSERT_TRUE(navigate(o, "target", error));
  ASSERT_TRUE(navigate(o, "active", error));
  ASSERT_TRUE(writeCursor(o, false, error));
  EXPECT_FALSE(holder->target->activeSelf());
}

TEST_F(RegistryTest, OperationsCheckAndConvertArguments) {
  const TypeInfo* t = Registry::get().find("Holder");
  ASSERT_NE(t, nullptr);
  std::vector<Json> args = {2, 3};
  CallResult r = t->findOp("Add", 2)->call(holder, args);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.value, 5);

  std::vector<Json> wrong = {"two", 3};
  r = t->findOp("Add", 2)->call(holder, wrong);
  EXPECT_FALSE(r.ok);

  std::vector<Json> one = {1};
  // Looked up without an argument count, so Add is found and the call itself has to reject one
  // argument where two are expected.
  r = t->findOp("Add")->call(holder, one);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("expects 2"), std::string::npos);

  // The string "Track" is converted to a reference to that object, which the file leaves inactive;
  // the call must show it.
  std::vector<Json> refArgs = {"Track", true};
  r = t->findOp("Toggle", 2)->call(holder, refArgs);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(SceneManager::get().activeScene()->find("Track")->activeSelf());

  std::vector<Json> badRef = {"No/Such", true};
  r = t->findOp("Toggle", 2)->call(holder, badRef);
  EXPECT_FALSE(r.ok);

  std::vector<Json> st = {21};
  // Twice runs without an object, so null is passed for it; 21 gives 42.
  r = t->findOp("Twice", 1)->call(nullptr, st);
  EXPECT_EQ(r.value, 42);
}

TEST_F(RegistryTest, StaticFieldsNeedNoObject) {
  const FieldInfo* f = Registry::get().find("Holder")->findField("shared");
  ASSERT_TRUE(f && f->isStatic);
  std::string error;
  Cursor c = cursorForField(nullptr, *f);
  ASSERT_TRUE(writeCursor(c, 7, error));
  EXPECT_EQ(Holder::shared, 7);
  EXPECT_EQ(readCursor(c), 7);
}

TEST_F(RegistryTest, DestroyedReferenceReadsEmpty) {
  Ref<SceneObject> t = holder->target;
  ASSERT_TRUE(t);
  SceneObject::destroyImmediate(t.get());
  // The field was not touched, yet it turns empty with its object and reads as JSON null.
  EXPECT_FALSE(holder->target);
  EXPECT_EQ(get("target"), nullptr);
}

}  // namespace
}  // namespace bd
