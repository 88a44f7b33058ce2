// SPDX-License-Identifier: Apache-2.0
#include "core_fixture.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bd {
namespace {

// Checks which hooks the runtime calls on a behaviour, and in what order, as its object is shown,
// hidden, destroyed or removed by a scene load, plus the progress of an asynchronous load and the
// split between game and real time. Recorder hooks append "label:hook" to this shared list; a test
// advances the runtime with frames() and usually compares the whole list, so an extra or misplaced
// hook fails it too. The list outlives a single test, so SetUp empties it, and tests about a later
// stage clear it again after the setup frames.
std::vector<std::string> g_events;

class Recorder : public Behaviour {
 public:
  // Static because addBehaviour<Recorder>() is given no label: the member initialiser below copies
  // this at construction, before a hook can push an event. Set it before adding a Recorder, or the
  // new one carries the previous label.
  static inline std::string nextLabel = "r";  // hooks may run inside addBehaviour
  std::string label = nextLabel;
  void onCreate() override { g_events.push_back(label + ":create"); }
  void onActivate() override { g_events.push_back(label + ":activate"); }
  void onFirstActive() override { g_events.push_back(label + ":first"); }
  void onFrame() override { g_events.push_back(label + ":frame"); }
  void onLateFrame() override { g_events.push_back(label + ":late"); }
  void onDeactivate() override { g_events.push_back(label + ":deactivate"); }
  void onDestroy() override { g_events.push_back(label + ":destroy"); }
};

class LifecycleTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_events.clear();
  }
  Recorder* make(const std::string& name, bool active = true, Transform* parent = nullptr) {
    SceneObject* o = parent ? SceneObject::create(name, parent) : SceneObject::create(name);
    // Must come before addBehaviour: on an object that is still active the add itself would log
    // create and activate, and the tests of hidden objects would start with events in the list.
    o->setActive(active);
    Recorder::nextLabel = name;
    return o->addBehaviour<Recorder>();
  }
};

TEST_F(LifecycleTest, OrderForAnActiveObject) {
  make("a");
  // onCreate and onActivate run when the behaviour is added to an active object...
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "a:activate"}));
  frames(1);
  // ...onFirstActive just before its first frame, then frame and late frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:create", "a:activate", "a:first", "a:frame", "a:late"}));
}

TEST_F(LifecycleTest, HiddenObjectWaitsUntilShown) {
  Recorder* r = make("h", /*active=*/false);
  // Behaviours added to a hidden object are not created yet (objects are created when first shown).
  frames(2);
  EXPECT_TRUE(g_events.empty());
  r->object().setActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"h:create", "h:activate"}));
  // Hiding and showing again before any frame repeats activate but not create, and onFirstActive
  // still waits for the frame that follows.
  r->object().setActive(false);
  r->object().setActive(true);
  frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"h:create", "h:activate", "h:deactivate", "h:activate", "h:first",
                                                "h:frame", "h:late"}));
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotActivated) {
  SceneObject* o = SceneObject::create("d");
  o->setActive(false);
  Recorder::nextLabel = "d";
  auto* r = o->addBehaviour<Recorder>();
  // Disabled while the object is still hidden, so showing it has to run onCreate but hold back
  // onActivate and the frame hooks until setEnabled(true).
  r->setEnabled(false);
  o->setActive(true);
  frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d:create"}));
  r->setEnabled(true);
  frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d:create", "d:activate", "d:first", "d:frame", "d:late"}));
  g_events.clear();
  r->setEnabled(false);  // stops its hooks, not its object
  frames(1);
  EXPECT_EQ(g_events, (std::vector<std::string>{"d:deactivate"}));
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST_F(LifecycleTest, ParentDeactivationReachesChildren) {
  Recorder* p = make("p");
  Recorder* c = make("c", true, &p->transform());
  frames(1);
  g_events.clear();
  p->object().setActive(false);
  EXPECT_FALSE(c->object().activeInHierarchy());
  // The child's own flag stays true; it is inactive through its parent alone, which is what tells
  // activeSelf from activeInHierarchy.
  EXPECT_TRUE(c->object().activeSelf());
  EXPECT_EQ(g_events, (std::vector<std::string>{"p:deactivate", "c:deactivate"}));
  g_events.clear();
  frames(1);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Recorder* r = make("x");
  frames(1);
  g_events.clear();
  Ref<Recorder> ref(r);
  SceneObject::destroy(&r->object());
  EXPECT_TRUE(ref);  // still there until the frame ends
  // The object was destroyed between frames, yet it still gets this whole frame, frame and late
  // hooks included, before deactivate and destroy.
  frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_events, (std::vector<std::string>{"x:frame", "x:late", "x:deactivate", "x:destroy"}));
}

TEST_F(LifecycleTest, NeverCreatedObjectGetsNoDestroyHook) {
  Recorder* r = make("n", false);
  // Takes effect without a frame. The object was never shown, so its behaviour had no onCreate and
  // gets neither deactivate nor destroy.
  SceneObject::destroyImmediate(&r->object());
  EXPECT_TRUE(g_events.empty());
}

TEST_F(LifecycleTest, SurvivingObjectsOutliveASceneLoad) {
  Recorder* keep = make("keep");
  Recorder* drop = make("drop");
  keep->object().keepAcrossLoads();
  Ref<Recorder> k(keep), d(drop);
  SceneManager::get().setBuildList({{0, "Empty", {}}});
  SceneManager::get().loadScene("Empty");
  frames(1);
  EXPECT_TRUE(k);
  EXPECT_FALSE(d);
  EXPECT_EQ(SceneManager::get().activeScene()->name(), "Empty");
  // With "drop" gone, the kept Recorder is the one the search can find, although the active scene
  // is now another.
  EXPECT_EQ(findObjectOfType<Recorder>(), keep);
}

// Destroying its object takes another with it (at the end of the frame), or leaves a new one.
class Aftermath : public Behaviour {
 public:
  // A Ref rather than a raw pointer: if the object has gone before onDestroy runs, get() gives
  // null and the hook skips it.
  Ref<SceneObject> alsoDestroy;
  bool spawn = false;
  void onDestroy() override {
    g_events.push_back(object().name() + ":aftermath");
    if (SceneObject* o = alsoDestroy.get()) SceneObject::destroy(o);
    if (spawn) SceneObject::create("Spawned");
  }
};

TEST_F(LifecycleTest, UnloadingASceneTearsEveryRootDownInOrder) {
  Recorder* a = make("a");
  Recorder* b = make("b");
  make("c", true, &b->transform());
  Recorder* d = make("d", false);  // never shown: no hooks
  // Added after b's Recorder, so "b:destroy" comes before "b:aftermath" in the list below.
  b->object().addBehaviour<Aftermath>()->spawn = true;
  frames(1);
  g_events.clear();
  Ref<SceneObject> refs[] = {Ref<SceneObject>(&a->object()), Ref<SceneObject>(&b->object()),
                             Ref<SceneObject>(&d->object())};
  // Loads within the call, with no frame needed. Root a is finished before b starts; within b's
  // tree the deactivations run parent then child, and the destroy hooks follow in the same order.
  ASSERT_TRUE(SceneManager::get().loadNow({0, "Empty", {}}));
  EXPECT_EQ(g_events, (std::vector<std::string>{"a:deactivate", "a:destroy", "b:deactivate", "c:deactivate",
                                                "b:destroy", "b:aftermath", "c:destroy"}));
  for (auto& r : refs) EXPECT_FALSE(r);
  // What a hook made in the old scene went with it.
  EXPECT_TRUE(SceneManager::get().activeScene()->roots().empty());
  EXPECT_EQ(findObject("Spawned"), nullptr);
}

TEST_F(LifecycleTest, ObjectsDestroyedTogetherLeaveTheirSiblingsInOrder) {
  Recorder* parent = make("p");
  std::vector<Ref<SceneObject>> kids;
  for (int i = 0; i < 8; ++i) kids.emplace_back(&make("k" + std::to_string(i), true, &parent->transform())->object());
  Recorder* grandchild = make("g", true, &kids[4]->transform());
  Recorder* later = make("later");
  // "later" is a root outside the parent, and its destruction is requested from k6's onDestroy,
  // while the end-of-frame teardown is already under way.
  kids[6]->addBehaviour<Aftermath>()->alsoDestroy = Ref<SceneObject>(&later->object());
  frames(1);
  g_events.clear();
  // Of k0 to k7 this removes the neighbours 3 and 4 as well as the separate 1 and 6; k0, k2, k5
  // and k7 must keep their order.
  for (int i : {1, 3, 4, 6}) SceneObject::destroy(kids[i].get());
  SceneObject::destroy(&grandchild->object());  // also under a destroyed parent: its hooks run once
  frames(1);
  std::vector<std::string> left;
  for (const auto& c : parent->object().children()) left.push_back(c->name());
  EXPECT_EQ(left, (std::vector<std::string>{"k0", "k2", "k5", "k7"}));
  for (int i : {1, 3, 4, 6}) EXPECT_FALSE(kids[i]) << i;
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "g:destroy"), 1);
  // Destroyed from another's onDestroy, in the same frame, with its own hooks.
  EXPECT_EQ(findObject("later"), nullptr);
  EXPECT_NE(std::find(g_events.begin(), g_events.end(), "later:destroy"), g_events.end());
}

TEST_F(LifecycleTest, AsynchronousLoadReportsProgress) {
  SceneManager::get().setBuildList({{0, "A", {}}, {1, "B", {}}});
  // Index 1 is "B" in the build list. Progress is 0 before any frame, strictly between 0 and 1
  // after the first, and exactly 1 once the second has switched scenes.
  auto op = SceneManager::get().loadSceneAsync(1);
  EXPECT_EQ(op->progress, 0.0f);
  frames(1);
  EXPECT_FALSE(op->isDone);
  EXPECT_GT(op->progress, 0.0f);
  EXPECT_LT(op->progress, 1.0f);
  EXPECT_NE(SceneManager::get().activeScene()->name(), "B");  // the old scene runs meanwhile
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1.0f);
  EXPECT_EQ(SceneManager::get().activeScene()->name(), "B");
}

TEST_F(LifecycleTest, TimeScaleScalesGameTimeNotRealTime) {
  frames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
  Time::setTimeScale(0.0f);
  // Sixty frames make one second, so real time goes from 1 to 2 while game time stays at 1 and
  // deltaTime is exactly 0.
  frames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-6);
  EXPECT_NEAR(Time::unscaledTime(), 2.0, 1e-6);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
}

class Stepper : public Behaviour {
 public:
  int steps = 0;
  void onPhysicsStep() override { ++steps; }
};

TEST_F(LifecycleTest, PhysicsStepsAreFixedInGameTime) {
  SceneObject* o = SceneObject::create("s");
  auto* s = o->addBehaviour<Stepper>();
  frames(60);  // one second of game time = 50 steps of 0.02 s
  EXPECT_EQ(s->steps, 50);
  // With game time stopped no step falls due, so another 60 frames leave the count at 50.
  Time::setTimeScale(0.0f);
  frames(60);
  EXPECT_EQ(s->steps, 50);
}

}  // namespace
}  // namespace bd
