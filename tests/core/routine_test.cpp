// SPDX-License-Identifier: Apache-2.0
#include "core_fixture.h"

#include "platform/core/registry.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace bd {
namespace {

// Counts the ends of the routine frames that hold it.
struct Tally {
  // Points at a counter owned by the test, which must outlive the routine frames that hold a
  // Tally, because the destructor writes through it.
  int* ended;
  ~Tally() { ++*ended; }
};

class Waiter : public Behaviour {
 public:
  // The Tally lives in the suspended routine's frame, so it is counted when that frame is
  // destroyed, even if the 100 seconds never pass.
  Routine holding(int* ended) {
    Tally t{ended};
    co_await waitSeconds(100);
  }
  // Two frames are alive while this waits, its own and the child's, so ending it adds 2 to the
  // count.
  Routine holdingAChild(int* ended) {
    Tally t{ended};
    co_await holding(ended);
  }
  std::vector<std::string> seen;
  int counter = 0;
  void Ping() { seen.push_back("ping"); }
  // Gives Ping the name under which invokeByName() finds it, once SetUp has registered Waiter.
  static void describe(TypeBuilder<Waiter>& t) { t.op("Ping", &Waiter::Ping); }

  Routine gameWait(float s) {
    co_await waitSeconds(s);
    seen.push_back("game");
  }
  Routine realWait(float s) {
    co_await waitRealSeconds(s);
    seen.push_back("real");
  }
  Routine child() {
    co_await waitSeconds(0.5f);
    seen.push_back("child");
  }
  Routine parent() {
    seen.push_back("parent-start");
    co_await child();
    seen.push_back("parent-end");
  }
  // Has no end of its own, so a counter that stops rising shows that the routine was ended from
  // outside.
  Routine counting() {
    for (;;) {
      ++counter;
      co_await nextFrame();
    }
  }
};

class RoutineTest : public test::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Registry::get().add<Waiter>("Waiter");
    w = SceneObject::create("w")->addBehaviour<Waiter>();
  }
  Waiter* w = nullptr;
};

TEST_F(RoutineTest, GameTimeWaitStopsAtTimeScaleZero) {
  w->startRoutine(w->gameWait(0.2f));
  frames(6);  // 0.1 s
  Time::setTimeScale(0.0f);
  frames(600);
  EXPECT_TRUE(w->seen.empty());
  Time::setTimeScale(1.0f);
  // The 6 frames before the pause and these 5 make 11 of the 12 needed; the 600 at scale zero
  // count for nothing.
  frames(5);
  EXPECT_TRUE(w->seen.empty());
  frames(1);  // 12 frames of 1/60 s make 0.2 s
  EXPECT_EQ(w->seen, std::vector<std::string>{"game"});
}

TEST_F(RoutineTest, RealTimeWaitRunsAtTimeScaleZero) {
  Time::setTimeScale(0.0f);
  w->startRoutine(w->realWait(1.0f));
  frames(59);
  EXPECT_TRUE(w->seen.empty());
  frames(1);
  EXPECT_EQ(w->seen, std::vector<std::string>{"real"});
}

TEST_F(RoutineTest, DeactivationEndsRoutinesForGood) {
  RoutineHandle h = w->startRoutine(w->counting());
  frames(3);
  const int before = w->counter;
  w->object().setActive(false);
  frames(3);
  w->object().setActive(true);
  frames(3);
  // Showing the object again does not resume the routine: the counter stays where it was before
  // hiding, and the handle reports done.
  EXPECT_EQ(w->counter, before);
  EXPECT_TRUE(h.done());
  EXPECT_EQ(Runtime::get().liveRoutineCount(), 0u);
}

TEST_F(RoutineTest, RoutineCannotStartOnHiddenObject) {
  w->object().setActive(false);
  // A refused start still returns a usable handle, already done, and leaves a line in the log.
  RoutineHandle h = w->startRoutine(w->gameWait(0.1f));
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(log::contains("could not start"));
}

TEST_F(RoutineTest, ShuttingDownEndsEverySuspendedRoutine) {
  int ended = 0;
  w->startRoutine(w->holding(&ended));
  w->startRoutine(w->holdingAChild(&ended));
  frames(2);
  EXPECT_EQ(ended, 0);
  // No frame follows a shutdown: the suspended frames must not be left to leak.
  SceneManager::get().shutdown();
  // One for the plain holding() and two for holdingAChild() with its child.
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(Runtime::get().liveRoutineCount(), 0u);
}

TEST_F(RoutineTest, ChildRoutineIsAwaited) {
  w->startRoutine(w->parent());
  // startRoutine() runs the body up to its first wait before it returns, so the first entry is
  // there without a frame.
  EXPECT_EQ(w->seen, std::vector<std::string>{"parent-start"});
  frames(31);
  EXPECT_EQ(w->seen, (std::vector<std::string>{"parent-start", "child", "parent-end"}));
}

TEST_F(RoutineTest, DelayedCallsRunOnHiddenObjectsButNotDestroyedOnes) {
  int ran = 0;
  w->invoke(0.5f, [&] { ++ran; });
  // Unlike a routine, a delayed call survives hiding its object; 30 frames make the 0.5 s.
  w->object().setActive(false);
  frames(30);
  EXPECT_EQ(ran, 1);

  Waiter* other = SceneObject::create("o")->addBehaviour<Waiter>();
  other->invoke(0.5f, [&] { ++ran; });
  SceneObject::destroy(&other->object());
  frames(60);
  EXPECT_EQ(ran, 1);
}

TEST_F(RoutineTest, DelayedCallByNameAndCancel) {
  w->invokeByName("Ping", 0.1f);
  w->invokeByName("Ping", 0.2f);
  EXPECT_TRUE(w->isInvoking("Ping"));
  // 6 frames make 0.1 s, so the first call has run and the one due at 0.2 s is still pending for
  // cancelInvoke() to remove.
  frames(6);
  EXPECT_EQ(w->seen, std::vector<std::string>{"ping"});
  w->cancelInvoke("Ping");
  frames(30);
  EXPECT_EQ(w->seen, std::vector<std::string>{"ping"});
  w->invokeByName("NoSuchOperation", 0.0f);
  EXPECT_TRUE(log::contains("NoSuchOperation"));
}

TEST_F(RoutineTest, DelayedCallsStopAtTimeScaleZero) {
  int ran = 0;
  w->invoke(0.2f, [&] { ++ran; });
  Time::setTimeScale(0.0f);
  frames(100);
  EXPECT_EQ(ran, 0);
  Time::setTimeScale(1.0f);
  frames(12);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace bd
