#pragma once
// SPDX-License-Identifier: Apache-2.0
// The frame loop and the bookkeeping behind the lifecycle hooks. One frame:
//   main-thread queue → input → first-frame starts → physics steps (fixed 0.02 s of game time,
//   accumulated from the scaled frame time; contacts and triggers reported after each step) →
//   onFrame → delayed calls and routines → onLateFrame → render → deferred destroys →
//   a pending scene load → the settings store's frame commit.
#include "platform/core/behaviour.h"
#include "platform/core/routine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bd {

class EnginePart;
class Scene;
class SceneObject;

// A platform layer that runs once per fixed physics step, after the behaviours' onPhysicsStep.
class PhysicsBackend {
 public:
  virtual ~PhysicsBackend() = default;
  virtual void step(float dt) = 0;
};

class Runtime {
 public:
  static Runtime& get();
  static EnginePart enginePart();

  // Headless runs advance every frame by exactly `frameSeconds` of real time.
  void setFixedFrameTime(float frameSeconds) { m_fixedFrame = frameSeconds; }
  float fixedFrameTime() const { return m_fixedFrame; }

  // Runs one frame. realSeconds < 0 uses the fixed frame time.
  void frame(float realSeconds = -1.0f);

  // Hooks of the platform layers, set by the app.
  std::function<void()> onInput;
  std::function<void()> onRender;
  std::function<void()> onEndOfFrame;  // the settings store's commit
  void setPhysics(PhysicsBackend* physics) { m_physics = physics; }
  PhysicsBackend* physics() const { return m_physics; }

  // Time.
  float deltaTime() const { return m_delta; }
  float unscaledDeltaTime() const { return m_unscaledDelta; }
  float timeScale() const { return m_timeScale; }
  void setTimeScale(float s) { m_timeScale = (s < 0.0f || !(s == s)) ? 0.0f : s; }
  double gameTime() const { return m_gameTime; }
  double realTime() const { return m_realTime; }
  unsigned long long frameCount() const { return m_frameCount; }
  static constexpr float kFixedStep = 0.02f;
  static constexpr float kMaxFrame = 1.0f / 3.0f;  // longest frame the game catches up on

  // The app going to the background (true) or back to the foreground (false): every active
  // behaviour hears onAppPause, then the hooks run.
  void appPause(bool paused);
  std::vector<std::function<void(bool paused)>> appPauseHooks;

  // Lifecycle plumbing used by SceneObject and Behaviour.
  void objectBecameActive(SceneObject& o);
  void objectBecameInactive(SceneObject& o);
  void behaviourEnabledChanged(Behaviour& b);
  void createBehaviour(Behaviour& b);
  void scheduleDestroy(SceneObject& o);
  void scheduleDestroy(Behaviour& b);
  void destroyNow(SceneObject& o);
  // Runs every root's teardown hooks in order, then frees the scene's objects in one sweep.
  void destroyScene(Scene& scene);
  void runDeferredDestroys();
  void runPendingStarts();

  // Goes up whenever a behaviour becomes active or inactive: what is cached from which behaviours
  // are active (the physics reports' listeners) holds while it stays the same.
  std::uint64_t behaviourEpoch() const { return m_behaviourEpoch; }

  RoutineHandle startRoutine(Behaviour& owner, Routine routine);
  void adoptChild(Routine::Handle child, Routine::Handle parent);
  void stopRoutines(Behaviour& owner);
  void addInvoke(Behaviour& owner, double seconds, std::function<void()> fn, std::string name);
  void cancelInvoke(Behaviour& owner, const std::string& name);
  bool isInvoking(const Behaviour& owner, const std::string& name) const;

  // Destroys the routines and delayed calls of owners that are gone (the scene manager's shutdown).
  void endOrphanedWork();

  std::size_t liveRoutineCount() const;
  // Every behaviour currently receiving frame hooks (for the driver and tests).
  std::size_t frameListSize() const;

  // Drops all scheduling state (tests).
  void resetForTests();

 private:
  Runtime() = default;
  enum List { kFrame = 0, kLate = 1, kPhysics = 2 };
  void addToLists(Behaviour& b);
  void removeFromLists(Behaviour& b);
  void compactLists();
  void activateBehaviour(Behaviour& b);
  void deactivateBehaviour(Behaviour& b);
  void runRoutines();
  void runInvokes();
  void physicsSteps();
  void callDestroyHooks(SceneObject& o);
  // Deactivation and destroy hooks; false when the object is gone afterwards.
  bool runTeardownHooks(SceneObject& o);
  // Frees objects whose hooks have run, sweeping each owner's list once.
  void freeObjects(const std::vector<Ref<SceneObject>>& objects);

  struct RoutineEntry {
    Routine::Handle handle;
    Behaviour* owner;
    std::shared_ptr<LifeToken> token;
    std::shared_ptr<RoutineState> state;
    bool isChild = false;
  };
  struct InvokeEntry {
    Behaviour* owner;
    std::shared_ptr<LifeToken> token;
    double due;
    std::function<void()> fn;
    std::string name;
    bool cancelled = false;
  };

  std::vector<Behaviour*> m_lists[3];
  int m_holes[3] = {0, 0, 0};
  int m_iterating = 0;
  std::uint64_t m_behaviourEpoch = 0;
  std::vector<Ref<Behaviour>> m_pendingStart;
  std::vector<Ref<SceneObject>> m_destroyObjects;
  std::vector<Ref<Behaviour>> m_destroyBehaviours;
  std::vector<RoutineEntry> m_routines;
  std::vector<InvokeEntry> m_invokes;
  PhysicsBackend* m_physics = nullptr;
  std::vector<Behaviour*> m_resumeOwners;  // whose routine runs now, innermost last

  float m_fixedFrame = 1.0f / 60.0f;
  float m_delta = 0.0f;
  float m_unscaledDelta = 0.0f;
  float m_timeScale = 1.0f;
  double m_gameTime = 0.0;
  double m_realTime = 0.0;
  double m_physicsAccumulator = 0.0;
  unsigned long long m_frameCount = 0;
};

}  // namespace bd
