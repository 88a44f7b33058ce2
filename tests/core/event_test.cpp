// SPDX-License-Identifier: Apache-2.0
#include "core_fixture.h"

#include "platform/core/event.h"
#include "platform/core/scene_object.h"

#include <thread>

namespace bd {
namespace {

// Checks how events keep, run and drop handlers when a listener unsubscribes, is destroyed or
// outlives the event, and when several threads subscribe at once. Listener adds each fired value
// to one running total, so a test reads from that number how often its handlers ran. The events
// live on the test's stack while the listeners belong to scene objects, so a test can end either
// side first.
class Listener : public Behaviour {
 public:
  int hits = 0;
  Event<int>* event = nullptr;
  void onHit(int v) { hits += v; }
  // Takes itself off the event while that event is still firing; the test must set the event
  // pointer before the first fire.
  void onHitAndLeave(int v) {
    hits += v;
    event->unsubscribe(this, &Listener::onHitAndLeave);
  }
};

using EventTest = test::CoreTest;

TEST_F(EventTest, TwiceSubscribedRunsTwiceAndUnsubscribeRemovesOne) {
  Event<int> e;
  auto* l = SceneObject::create("l")->addBehaviour<Listener>();
  e.subscribe(l, &Listener::onHit);
  e.subscribe(l, &Listener::onHit);
  e.fire(1);
  EXPECT_EQ(l->hits, 2);
  // One of two equal entries goes, so the next fire adds 1 and takes hits from 2 to 3.
  e.unsubscribe(l, &Listener::onHit);
  e.fire(1);
  EXPECT_EQ(l->hits, 3);
  e.unsubscribe(l, &Listener::onHit);
  e.unsubscribe(l, &Listener::onHit);  // nothing left: no effect
  e.fire(1);
  EXPECT_EQ(l->hits, 3);
}

TEST_F(EventTest, UnsubscribingDuringFiringStillRunsTheListAsItStood) {
  Event<int> e;
  auto* a = SceneObject::create("a")->addBehaviour<Listener>();
  auto* b = SceneObject::create("b")->addBehaviour<Listener>();
  a->event = &e;
  e.subscribe(a, &Listener::onHitAndLeave);
  e.subscribe(b, &Listener::onHit);
  e.fire(5);
  EXPECT_EQ(a->hits, 5);
  EXPECT_EQ(b->hits, 5);
  // Only b is left, so the next fire takes it from 5 to 6 and leaves a at 5.
  EXPECT_EQ(e.count(), 1u);
  e.fire(1);
  EXPECT_EQ(a->hits, 5);
  EXPECT_EQ(b->hits, 6);
}

TEST_F(EventTest, HandlersOfADestroyedOwnerGoWithItFromEveryEvent) {
  Event<int> e;
  AtomicEvent<int> atomic;
  auto* l = SceneObject::create("gone")->addBehaviour<Listener>();
  auto* stays = SceneObject::create("stays")->addBehaviour<Listener>();
  e.subscribe(l, &Listener::onHit);
  e.subscribe(l, &Listener::onHit);
  // Owned by the scene object, not by a behaviour on it, and must go with it too.
  e.subscribe(&l->object(), "by id", [](int) {});
  e.subscribe(stays, &Listener::onHit);
  atomic.subscribe(l, &Listener::onHit);
  SceneObject::destroyImmediate(&l->object());
  // Gone before any firing: a process-wide event that never fires does not pile up handlers.
  EXPECT_EQ(e.count(), 1u);
  EXPECT_EQ(atomic.count(), 0u);
  e.fire(1);  // must not touch the freed listener
  EXPECT_EQ(stays->hits, 1);
}

TEST_F(EventTest, AnEventGoneBeforeItsSubscriberLeavesTheSubscriberSafe) {
  auto* l = SceneObject::create("l")->addBehaviour<Listener>();
  Event<int> lasting;
  {
    Event<int> shortLived;
    shortLived.subscribe(l, &Listener::onHit);
    lasting.subscribe(l, &Listener::onHit);
  }
  SceneObject::destroyImmediate(&l->object());  // must not reach the event that went
  EXPECT_EQ(lasting.count(), 0u);
}

TEST_F(EventTest, AtomicEventKeepsEverySubscriptionUnderContention) {
  AtomicEvent<> e;
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each name is unique, so 4 threads of 200 must leave exactly 800 entries.
      for (int i = 0; i < 200; ++i) e.subscribe(nullptr, "h" + std::to_string(t) + "-" + std::to_string(i), [&] { ++calls; });
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(e.count(), 800u);
  e.fire();
  EXPECT_EQ(calls.load(), 800);
  e.unsubscribe(nullptr, "h0-0");
  EXPECT_EQ(e.count(), 799u);
}

}  // namespace
}  // namespace bd
