// SPDX-License-Identifier: Apache-2.0
#include "platform/core/runtime.h"

#include "platform/core/installed.h"
#include "platform/core/log.h"
#include "platform/core/main_thread.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

#include <algorithm>
#include <unordered_set>

namespace bd {
namespace {
// Waits end when the clock is within this of the target, so 12 frames of 1/60 s make 0.2 s.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

namespace {
Installed<Runtime> g_runtime;  // made by the engine
}  // namespace

Runtime& Runtime::get() { return *g_runtime; }

// Plain `new` is used here because the constructor is private, and std::make_unique could not
// reach it.
EnginePart Runtime::enginePart() { return g_runtime.adopt(std::unique_ptr<Runtime>(new Runtime())); }

// Advances both clocks first, so every hook of the frame sees the same delta, then runs the phases
// in a fixed order. Hooks only queue starts, deferred destroys and scene loads; the queues are
// emptied at set points between the phases.
void Runtime::frame(float realSeconds) {
  float dt = realSeconds < 0.0f ? m_fixedFrame : realSeconds;
  // The negated test also catches NaN, which fails every comparison, as well as a negative fixed
  // frame time. Either one becomes a frame of zero length.
  if (!(dt >= 0.0f)) dt = 0.0f;
  // The clamp comes before both clocks are advanced, so a stall of 1 s adds only 1/3 s to real
  // time as well.
  if (dt > kMaxFrame) dt = kMaxFrame;
  m_unscaledDelta = dt;
  // With a time scale of 0.5, a frame of 0.1 s adds 0.05 s to game time and 0.1 s to real time. At
  // scale 0 game time stands still while real time and the frame count go on.
  m_delta = dt * m_timeScale;
  m_gameTime += m_delta;
  m_realTime += dt;
  ++m_frameCount;

  main_thread::drain();
  if (onInput) onInput();
  runPendingStarts();
  physicsSteps();
  // Behaviours activated during the physics steps get onFirstActive here, so they can still take
  // part in this frame's onFrame pass.
  runPendingStarts();

  // While this counter is above zero compactLists does nothing, so the indices used by the loop
  // stay valid. It is a count rather than a flag, so nested passes can each raise and lower it.
  ++m_iterating;
  {
    auto& list = m_lists[kFrame];
    // The size is read again on each turn, so a behaviour that a hook adds to the list is reached
    // in this same pass. Null entries are behaviours that left the list and have not been
    // compacted away yet.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Behaviour* b = list[i]) b->onFrame();
  }
  --m_iterating;

  runInvokes();
  runRoutines();

  ++m_iterating;
  {
    auto& list = m_lists[kLate];
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Behaviour* b = list[i]) b->onLateFrame();
  }
  --m_iterating;

  if (onRender) onRender();
  // Destroys run after rendering and before a pending scene load, so objects doomed during this
  // frame are drawn once more and are gone before the new scene comes in.
  runDeferredDestroys();
  SceneManager::get().processPendingLoad();
  // Starts the behaviours activated since the physics phase, including those of a scene just
  // loaded, so that they are in the lists when the next frame begins.
  runPendingStarts();
  compactLists();
  if (onEndOfFrame) onEndOfFrame();
}

// Turns scaled frame time into whole fixed steps and carries the remainder over. A delta of 0.05 s
// on an empty accumulator runs two steps and leaves about 0.01 s for the next frame.
void Runtime::physicsSteps() {
  m_physicsAccumulator += m_delta;
  int steps = 0;
  // The small tolerance keeps rounding from pushing a step that is due exactly now into the next
  // frame.
  while (m_physicsAccumulator + 1e-9 >= kFixedStep) {
    m_physicsAccumulator -= kFixedStep;
    // The count is checked before the step's hooks run, so at most eight steps run in a frame. The
    // ninth pass clears the accumulator and leaves.
    if (++steps > 8) {  // a long hitch: drop the rest rather than spiral
      m_physicsAccumulator = 0.0;
      break;
    }
    ++m_iterating;
    auto& list = m_lists[kPhysics];
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Behaviour* b = list[i]) b->onPhysicsStep();
    --m_iterating;
    if (m_physics) m_physics->step(kFixedStep);
  }
}

void Runtime::appPause(bool paused) {
  for (Scene* s : SceneManager::get().loadedScenes()) {
    // The receivers are gathered before any hook is called, because a hook may change the object
    // tree being walked. The Ref yields null for a behaviour that an earlier hook destroyed.
    std::vector<Ref<Behaviour>> targets;
    s->forEachObject([&](SceneObject& o) {
      for (const auto& b : o.behaviours())
        if (b->isActiveAndEnabled()) targets.emplace_back(b.get());
    });
    for (auto& t : targets)
      if (Behaviour* b = t.get()) b->onAppPause(paused);
  }
  for (auto& hook : appPauseHooks)
    if (hook) hook(paused);
}

// ---- activation -------------------------------------------------------------------------------

void Runtime::objectBecameActive(SceneObject& o) {
  o.m_activeInHierarchy = true;
  // Walked by index with the size read each time, because onCreate may add behaviours to this same
  // object.
  for (std::size_t i = 0; i < o.m_behaviours.size(); ++i) {
    if (!o.m_activeInHierarchy) return;  // a hook hid the object again
    Behaviour* b = o.m_behaviours[i].get();
    if (b->m_destroyPending) continue;
    if (!b->m_created) {
      // Set before the call, so a nested activation from inside onCreate does not run the hook a
      // second time.
      b->m_created = true;
      b->onCreate();
    }
    if (o.m_activeInHierarchy && b->m_enabled && !b->m_active && !b->m_destroyPending)
      activateBehaviour(*b);
  }
  std::vector<Ref<SceneObject>> children;
  children.reserve(o.m_children.size());
  for (auto& c : o.m_children) children.emplace_back(c.get());
  for (auto& ref : children) {
    SceneObject* c = ref.get();
    // An earlier hook may have destroyed this child, given it another parent or hidden the object
    // again; in each case the child is no longer this call's to activate.
    if (!c || c->m_parent != &o || !o.m_activeInHierarchy) continue;
    if (c->m_activeSelf && !c->m_activeInHierarchy) objectBecameActive(*c);
  }
}

// The mirror of objectBecameActive, again parent first. Routines are stopped too, not paused, so
// showing the object again does not resume them.
void Runtime::objectBecameInactive(SceneObject& o) {
  o.m_activeInHierarchy = false;
  for (std::size_t i = 0; i < o.m_behaviours.size(); ++i) {
    Behaviour* b = o.m_behaviours[i].get();
    if (b->m_active) deactivateBehaviour(*b);
    if (b->m_routineCount > 0) stopRoutines(*b);
  }
  std::vector<Ref<SceneObject>> children;
  children.reserve(o.m_children.size());
  for (auto& c : o.m_children) children.emplace_back(c.get());
  for (auto& ref : children) {
    SceneObject* c = ref.get();
    // The last condition ends the descent when a hook has shown the object again in the meantime.
    if (c && c->m_parent == &o && c->m_activeInHierarchy && !o.m_activeInHierarchy)
      objectBecameInactive(*c);
  }
}

void Runtime::behaviourEnabledChanged(Behaviour& b) {
  // Nothing is lost by returning early for a hidden object: objectBecameActive reads m_enabled
  // when the object is shown.
  if (!b.m_created || !b.m_object->m_activeInHierarchy || b.m_destroyPending) return;
  if (b.m_enabled && !b.m_active)
    activateBehaviour(b);
  else if (!b.m_enabled && b.m_active)
    deactivateBehaviour(b);
}

// onCreate runs here even when the object is hidden; only the activation depends on the hierarchy
// and the enabled flag.
void Runtime::createBehaviour(Behaviour& b) {
  if (!b.m_created) {
    b.m_created = true;
    b.onCreate();
  }
  if (b.m_object->m_activeInHierarchy && b.m_enabled && !b.m_active && !b.m_destroyPending)
    activateBehaviour(b);
}

// A behaviour that has already started rejoins the frame lists at once. A new one is queued, and
// runPendingStarts lists it only after onFirstActive, so no frame hook comes before that one.
void Runtime::activateBehaviour(Behaviour& b) {
  b.m_active = true;
  ++m_behaviourEpoch;
  if (b.m_started) {
    addToLists(b);
  } else if (!b.m_pendingStart) {
    // The flag keeps the queue free of duplicates: switching a behaviour off and on again before
    // its start leaves a single entry.
    b.m_pendingStart = true;
    m_pendingStart.emplace_back(&b);
  }
  b.onActivate();
}

void Runtime::deactivateBehaviour(Behaviour& b) {
  b.m_active = false;
  ++m_behaviourEpoch;
  // Leaving the lists before the hook runs means a pass in progress will find a null entry and
  // skip this behaviour. A queued start stays queued and is discarded later if the behaviour is
  // still inactive.
  removeFromLists(b);
  b.onDeactivate();
}

void Runtime::runPendingStarts() {
  // Each round handles the starts queued by the round before. The limit of 16 stops hooks that
  // keep activating new behaviours from holding up the frame; what is left waits for the next
  // call.
  for (int round = 0; round < 16 && !m_pendingStart.empty(); ++round) {
    std::vector<Ref<Behaviour>> pending;
    pending.swap(m_pendingStart);
    for (auto& ref : pending) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Cleared before the check for activity, so a behaviour skipped here as inactive can be
      // queued again when it is next activated.
      b->m_pendingStart = false;
      if (!b->m_active || b->m_started) continue;
      b->m_started = true;
      b->onFirstActive();
      if (b->m_active && ref.get()) addToLists(*b);
    }
  }
}

// ---- frame lists -------------------------------------------------------------------------------

void Runtime::addToLists(Behaviour& b) {
  static constexpr unsigned bits[3] = {kHookFrame, kHookLateFrame, kHookPhysics};
  for (int k = 0; k < 3; ++k) {
    // A slot of zero or more means the behaviour is in that list already, so adding it twice has
    // no effect.
    if (!(b.m_hooks & bits[k]) || b.m_slot[k] >= 0) continue;
    b.m_slot[k] = static_cast<int>(m_lists[k].size());
    m_lists[k].push_back(&b);
  }
}

// Entries are set to null rather than erased. Erasing would shift the later ones under a running
// loop and make their stored slots wrong.
void Runtime::removeFromLists(Behaviour& b) {
  for (int k = 0; k < 3; ++k) {
    if (b.m_slot[k] < 0) continue;
    m_lists[k][static_cast<std::size_t>(b.m_slot[k])] = nullptr;
    b.m_slot[k] = -1;
    ++m_holes[k];
  }
}

// Closes the gaps in place, keeps the order and rewrites each moved behaviour's slot. A list of A,
// null, B becomes A, B: B's slot goes from 2 to 1, and the size from 3 to 2.
void Runtime::compactLists() {
  if (m_iterating) return;
  for (int k = 0; k < 3; ++k) {
    if (m_holes[k] == 0) continue;
    auto& list = m_lists[k];
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.size(); ++r) {
      if (!list[r]) continue;
      list[w] = list[r];
      list[w]->m_slot[k] = static_cast<int>(w);
      ++w;
    }
    list.resize(w);
    m_holes[k] = 0;
  }
}

std::size_t Runtime::frameListSize() const {
  // Each hole is a null entry still counted in the size, so the difference is the number of
  // behaviours really listed.
  return m_lists[kFrame].size() - static_cast<std::size_t>(m_holes[kFrame]);
}

// ---- destroying -------------------------------------------------------------------------------

void Runtime::scheduleDestroy(SceneObject& o) {
  if (o.m_destroyPending) return;
  o.m_destroyPending = true;
  m_destroyObjects.emplace_back(&o);
}

void Runtime::scheduleDestroy(Behaviour& b) {
  if (b.m_destroyPending) return;
  b.m_destroyPending = true;
  m_destroyBehaviours.emplace_back(&b);
}

// Calls the hooks for the object first, then for its children, depth first. A behaviour that never
// had onCreate gets no onDestroy.
void Runtime::callDestroyHooks(SceneObject& o) {
  for (std::size_t i = 0; i < o.m_behaviours.size(); ++i) {
    Behaviour* b = o.m_behaviours[i].get();
    if (b->m_routineCount > 0) stopRoutines(*b);
    if (b->m_created) {
      // Cleared before the hook, so onDestroy cannot run twice if the teardown reaches this
      // behaviour again.
      b->m_created = false;
      b->onDestroy();
    }
  }
  for (std::size_t i = 0; i < o.m_children.size(); ++i) callDestroyHooks(*o.m_children[i]);
}

// Deactivation hooks run over the whole subtree before the first onDestroy. The Ref shows whether
// a hook has freed the object, after which it must not be touched.
bool Runtime::runTeardownHooks(SceneObject& o) {
  Ref<SceneObject> ref(&o);
  if (o.m_activeInHierarchy) objectBecameInactive(o);
  if (!ref) return false;
  callDestroyHooks(o);
  return static_cast<bool>(ref);
}

void Runtime::destroyNow(SceneObject& o) {
  if (!runTeardownHooks(o)) return;
  // The object is taken out of its owner's list before it is freed, so its destructor does not run
  // while that list is being changed.
  auto self = o.detachFromOwner();
  self.reset();
}

void Runtime::freeObjects(const std::vector<Ref<SceneObject>>& objects) {
  // All the marks are set before any object is examined, so the walk up the parents finds a doomed
  // ancestor wherever it stands in the vector.
  for (const auto& ref : objects)
    if (SceneObject* o = ref.get()) o->m_freeing = true;
  // Only the topmost doomed objects leave a list (their children go with them), so every list
  // touched belongs to a survivor or a scene, and each is swept once.
  std::vector<std::vector<std::unique_ptr<SceneObject>>*> lists;
  std::unordered_set<const void*> seen;
  for (const auto& ref : objects) {
    SceneObject* o = ref.get();
    if (!o) continue;
    bool underDoomed = false;
    // If both a parent and its child are doomed, the child stops here and only the list holding
    // the parent is swept.
    for (SceneObject* p = o->m_parent; p && !underDoomed; p = p->m_parent) underDoomed = p->m_freeing;
    if (underDoomed) continue;
    auto* list = o->m_parent ? &o->m_parent->m_children : &o->m_scene->m_roots;
    if (seen.insert(list).second) lists.push_back(list);
  }
  std::vector<std::unique_ptr<SceneObject>> doomed;
  for (auto* list : lists) {
    // One stable pass per list keeps the survivors in order and costs the same however many of its
    // objects are doomed.
    auto keep = std::stable_partition(list->begin(), list->end(), [](const auto& p) { return !p->m_freeing; });
    for (auto it = keep; it != list->end(); ++it) {
      (*it)->m_parent = nullptr;
      doomed.push_back(std::move(*it));
    }
    list->erase(keep, list->end());
  }
  // The objects are freed only once all the lists are whole again, so destructors never see a
  // half-swept list.
  doomed.clear();
}

void Runtime::destroyScene(Scene& scene) {
  // The roots are copied as Refs because the hooks may destroy roots or add new ones while this
  // loop runs.
  std::vector<Ref<SceneObject>> roots;
  roots.reserve(scene.m_roots.size());
  for (auto& r : scene.m_roots) roots.emplace_back(r.get());
  for (auto& ref : roots)
    if (SceneObject* o = ref.get()) runTeardownHooks(*o);
  // Everything left is freed at once; objects made by the hooks go without hooks of their own.
  auto doomed = std::move(scene.m_roots);
  scene.m_roots.clear();
  doomed.clear();
}

void Runtime::runDeferredDestroys() {
  // Hooks may schedule further destroys, which the next round picks up. After 16 rounds the rest
  // stays queued for the next call.
  for (int round = 0; round < 16; ++round) {
    if (m_destroyObjects.empty() && m_destroyBehaviours.empty()) break;
    std::vector<Ref<Behaviour>> behaviours;
    // Swapping the queue out lets hooks append to the member while this loop walks its own copy.
    behaviours.swap(m_destroyBehaviours);
    for (auto& ref : behaviours) {
      Behaviour* b = ref.get();
      if (!b) continue;
      if (b->m_active) deactivateBehaviour(*b);
      if (b->m_routineCount > 0) stopRoutines(*b);
      if (b->m_created) {
        b->m_created = false;
        b->onDestroy();
      }
      // The hooks above may have freed the behaviour already, and then there is no list to take it
      // from.
      if (!ref) continue;
      auto& list = b->m_object->m_behaviours;
      auto it = std::find_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; });
      if (it != list.end()) list.erase(it);
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(m_destroyObjects);
    for (auto& ref : objects)
      if (SceneObject* o = ref.get()) runTeardownHooks(*o);
    // Freeing waits until every object in the batch has had its hooks, so those hooks can still
    // reach one another's objects.
    freeObjects(objects);
  }
}

// ---- routines and delayed calls ---------------------------------------------------------------

RoutineHandle Runtime::startRoutine(Behaviour& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return RoutineHandle();
  auto state = h.promise().state;
  if (!owner.object().activeInHierarchy() || !owner.alive()) {
    log::warn("A routine could not start: object '" + owner.object().name() + "' is inactive");
    h.destroy();
    state->stopped = true;
    return RoutineHandle(state);
  }
  // Taken before the resume because the routine may destroy its owner; afterwards the token can be
  // read without touching the owner.
  auto token = owner.lifeToken();
  // adoptChild reads the top of this stack to learn whose routine is awaiting a child.
  m_resumeOwners.push_back(&owner);
  h.resume();
  m_resumeOwners.pop_back();
  if (h.done()) {
    state->done = true;
    h.destroy();
    return RoutineHandle(state);
  }
  if (!token->alive || !owner.object().activeInHierarchy() || state->stopped) {
    h.destroy();
    state->stopped = true;
    return RoutineHandle(state);
  }
  m_routines.push_back({h, &owner, token, state, false});
  ++owner.m_routineCount;
  return RoutineHandle(state);
}

// Makes the parent wait on the child, then runs the child's first part under the same owner. A
// child that finishes at once gets no entry, and its done flag lets the parent go on at its next
// check.
void Runtime::adoptChild(Routine::Handle child, Routine::Handle parent) {
  Behaviour* owner = m_resumeOwners.empty() ? nullptr : m_resumeOwners.back();
  auto childState = child.promise().state;
  WaitCondition& w = parent.promise().wait;
  w = WaitCondition{};
  w.kind = WaitCondition::Kind::Child;
  w.child = childState;
  if (!owner) {
    child.destroy();
    childState->stopped = true;
    return;
  }
  m_resumeOwners.push_back(owner);
  child.resume();
  m_resumeOwners.pop_back();
  if (child.done()) {
    childState->done = true;
    child.destroy();
    return;
  }
  m_routines.push_back({child, owner, owner->lifeToken(), childState, true});
  ++owner->m_routineCount;
}

// Only marks the routines, since one of them may be running right now. runRoutines destroys the
// marked ones and lowers the owner's count.
void Runtime::stopRoutines(Behaviour& owner) {
  for (auto& e : m_routines)
    if (e.owner == &owner && e.handle) e.state->stopped = true;
}

std::size_t Runtime::liveRoutineCount() const {
  std::size_t n = 0;
  // Routines marked as stopped but not yet destroyed are left out, so this can be lower than the
  // number of entries.
  for (const auto& e : m_routines)
    if (e.handle && !e.state->stopped && e.token->alive) ++n;
  return n;
}

void Runtime::endOrphanedWork() {
  // A routine of a gone owner is normally destroyed at its next resume; at shutdown there is
  // none. The routine running right now (one that shut the game down) finishes on its own.
  for (auto& e : m_routines) {
    if (!e.handle || e.token->alive) continue;
    if (std::find(m_resumeOwners.begin(), m_resumeOwners.end(), e.owner) != m_resumeOwners.end()) continue;
    e.state->stopped = true;
    e.handle.destroy();
    e.handle = {};
  }
  std::erase_if(m_routines, [](const RoutineEntry& e) { return !e.handle; });
  std::erase_if(m_invokes, [](const InvokeEntry& e) { return !e.token->alive; });
}

void Runtime::runRoutines() {
  auto ready = [this](const WaitCondition& w) {
    switch (w.kind) {
      case WaitCondition::Kind::None: return true;
      case WaitCondition::Kind::GameTime: return m_gameTime + kTimeEpsilon >= w.until;
      case WaitCondition::Kind::RealTime: return m_realTime + kTimeEpsilon >= w.until;
      case WaitCondition::Kind::NextFrame: return m_frameCount > w.frame;
      case WaitCondition::Kind::Until: return !w.predicate || w.predicate();
      case WaitCondition::Kind::Async: return !w.operation || w.operation->isDone;
      // A stopped child releases its parent just as a finished one does; otherwise the parent
      // would wait forever.
      case WaitCondition::Kind::Child: return !w.child || w.child->done || w.child->stopped;
    }
    return true;
  };
  auto finish = [](RoutineEntry& e, bool completed) {
    if (completed)
      e.state->done = true;
    else
      e.state->stopped = true;
    e.handle.destroy();
    e.handle = {};
    // The owner pointer may only be followed while the token says the owner is alive.
    if (e.token->alive) --e.owner->m_routineCount;
  };

  // Routines added during the pass lie beyond this count and first get their turn in the next one.
  const std::size_t n = m_routines.size();
  for (std::size_t i = 0; i < n && i < m_routines.size(); ++i) {
    if (!m_routines[i].handle) continue;
    {
      RoutineEntry& e = m_routines[i];
      if (!e.token->alive || e.state->stopped || !e.owner->object().activeInHierarchy()) {
        finish(e, false);
        continue;
      }
      if (!ready(e.handle.promise().wait)) continue;
      m_resumeOwners.push_back(e.owner);
      // The handle is copied because resuming may add routines and move the vector's entries,
      // which would leave the reference above dangling.
      Routine::Handle h = e.handle;
      h.resume();
      m_resumeOwners.pop_back();
    }
    RoutineEntry& e = m_routines[i];  // the list may have grown while it ran
    if (e.handle && e.handle.done()) finish(e, true);
  }
  // Finished entries are removed only after the loop, so indices stay steady while routines run.
  m_routines.erase(std::remove_if(m_routines.begin(), m_routines.end(),
                                  [](const RoutineEntry& e) { return !e.handle; }),
                   m_routines.end());
}

void Runtime::addInvoke(Behaviour& owner, double seconds, std::function<void()> fn, std::string name) {
  // The due time is in game time, so a time scale of 0 holds the call back.
  m_invokes.push_back({&owner, owner.lifeToken(), m_gameTime + seconds, std::move(fn), std::move(name)});
}

void Runtime::cancelInvoke(Behaviour& owner, const std::string& name) {
  for (auto& e : m_invokes)
    if (e.owner == &owner && (name.empty() || e.name == name)) e.cancelled = true;
}

bool Runtime::isInvoking(const Behaviour& owner, const std::string& name) const {
  for (const auto& e : m_invokes)
    if (e.owner == &owner && !e.cancelled && e.token->alive && (name.empty() || e.name == name))
      return true;
  return false;
}

void Runtime::runInvokes() {
  // A call added by another call waits for the next frame even with a delay of zero, which also
  // keeps a call that re-adds itself from looping here.
  const std::size_t n = m_invokes.size();
  // Indices are kept instead of references, because a call may add entries and make the vector
  // reallocate.
  std::vector<std::size_t> due;
  for (std::size_t i = 0; i < n; ++i) {
    InvokeEntry& e = m_invokes[i];
    if (e.cancelled || !e.token->alive) {
      e.cancelled = true;
      continue;
    }
    if (m_gameTime + kTimeEpsilon >= e.due) due.push_back(i);
  }
  // Earliest first; equal times keep the order they were made in.
  std::stable_sort(due.begin(), due.end(),
                   [this](std::size_t a, std::size_t b) { return m_invokes[a].due < m_invokes[b].due; });
  for (std::size_t i : due) {
    // Checked again because a call that ran earlier in this loop may have cancelled this one or
    // destroyed its owner.
    if (m_invokes[i].cancelled || !m_invokes[i].token->alive) continue;
    // Marked before it runs, so isInvoking no longer counts it and the sweep below removes it. The
    // function is moved out because the entry itself may move while it runs.
    m_invokes[i].cancelled = true;
    auto fn = std::move(m_invokes[i].fn);
    if (fn) fn();
  }
  m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(),
                                 [](const InvokeEntry& e) { return e.cancelled; }),
                  m_invokes.end());
}

void Runtime::resetForTests() {
  // Clearing the vector would not free the coroutine frames, so each one is destroyed by hand
  // first.
  for (auto& e : m_routines)
    if (e.handle) e.handle.destroy();
  m_routines.clear();
  m_invokes.clear();
  for (auto& l : m_lists) l.clear();
  for (int& h : m_holes) h = 0;
  m_pendingStart.clear();
  m_destroyObjects.clear();
  m_destroyBehaviours.clear();
  m_physics = nullptr;
  onInput = nullptr;
  onRender = nullptr;
  onEndOfFrame = nullptr;
  m_delta = m_unscaledDelta = 0.0f;
  m_timeScale = 1.0f;
  m_gameTime = m_realTime = m_physicsAccumulator = 0.0;
  m_frameCount = 0;
}

}  // namespace bd
