#include "core_fixture.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

#include <string>
#include <vector>

namespace bd {
namespace {

std::vector<std::string> g_events;

class Recorder : public Behaviour {
 public:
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
  frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(g_events, (std::vector<std::string>{"x:frame", "x:late", "x:deactivate", "x:destroy"}));
}

TEST_F(LifecycleTest, NeverCreatedObjectGetsNoDestroyHook) {
  Recorder* r = make("n", false);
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
  EXPECT_EQ(findObjectOfType<Recorder>(), keep);
}

TEST_F(LifecycleTest, AsynchronousLoadReportsProgress) {
  SceneManager::get().setBuildList({{0, "A", {}}, {1, "B", {}}});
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
  Time::setTimeScale(0.0f);
  frames(60);
  EXPECT_EQ(s->steps, 50);
}

}  // namespace
}  // namespace bd
