// The per-step trigger and contact reports: which pairs touch now, compared with the last step.
#include <algorithm>
#include <tuple>

#include "platform/physics/trigger_overlap.h"
#include "platform/physics/world_impl.h"

namespace bd::phys {

namespace {

// The trigger flag is part of the key, so a pair that was a solid contact last step and is a
// trigger overlap now gives a contact Exit and a trigger Enter, not a Stay.
auto key(const PairRecord& p) { return std::make_tuple(p.a, p.b, p.trigger); }
bool byKey(const PairRecord& l, const PairRecord& r) { return key(l) < key(r); }

}  // namespace

// Fills `current` from Bullet's manifolds, sorted by key with one record per key. buildEvents
// relies on that order and uses the list up, so this has to run before it in every step.
void World::Impl::collectPairs() {
  current.clear();
  for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const Body* x = bodyOf(m->getBody0());
    const Body* y = bodyOf(m->getBody1());
    if (!x || !y || x == y) continue;
    int deepest = 0;
    for (int p = 1; p < points; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
    const btManifoldPoint& cp = m->getContactPoint(deepest);
    // The deepest point decides for the whole manifold: points at 0.012 and 0.008 drop it, while
    // one at 0.003 keeps it.
    if (cp.getDistance() > kTouchDistance) continue;

    // Bullet's normal points from body1 towards body0 and its point B lies on body1.
    bool swap = x->id > y->id;
    PairRecord r;
    r.a = swap ? y->id : x->id;
    r.b = swap ? x->id : y->id;
    r.trigger = x->trigger || y->trigger;
    r.aIsTrigger = swap ? y->trigger : x->trigger;
    r.separation = float(cp.getDistance());
    // Keeps the normal pointing from b to a and the point on b whichever way round Bullet holds
    // the pair. With body0 = 7 and body1 = 3, a is 3 and b is 7, so the normal is negated and
    // point A, on body0, is taken.
    r.normal = toGlm(swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB);
    r.point = toGlm(swap ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
    current.push_back(r);
  }
  std::sort(current.begin(), current.end(), [](const PairRecord& l, const PairRecord& r) {
    if (key(l) != key(r)) return key(l) < key(r);
    // The smallest separation comes first within a key, and unique keeps the first.
    return l.separation < r.separation;
  });
  // Compound colliders give one manifold per pair of child shapes: keep the deepest of each pair.
  current.erase(std::unique(current.begin(), current.end(),
                            [](const PairRecord& l, const PairRecord& r) { return key(l) == key(r); }),
                current.end());
}

void World::Impl::buildEvents() {
  triggerEvents.clear();
  contactEvents.clear();
  auto emit = [this](const PairRecord& p, Phase phase) {
    if (p.trigger) {
      // Trigger events name the trigger first and the other body second, whatever their ids.
      triggerEvents.push_back({p.aIsTrigger ? p.a : p.b, p.aIsTrigger ? p.b : p.a, phase});
    } else {
      contactEvents.push_back({p.a, p.b, phase, p.point, p.normal, p.separation});
    }
  };

  std::sort(owedExits.begin(), owedExits.end(), byKey);
  auto owed = owedExits.begin();
  auto prev = previous.begin();
  auto cur = current.begin();
  // Three sorted lists merged by pair; an owed exit comes before a new enter of the same pair.
  while (owed != owedExits.end() || prev != previous.end() || cur != current.end()) {
    const PairRecord* next = nullptr;
    // Finds the smallest key among the three list heads without advancing any of them; the
    // iterators move below, when their record is reported.
    for (auto* it : {owed != owedExits.end() ? &*owed : nullptr, prev != previous.end() ? &*prev : nullptr,
                     cur != current.end() ? &*cur : nullptr}) {
      if (it && (!next || byKey(*it, *next))) next = it;
    }
    bool inOwed = owed != owedExits.end() && key(*owed) == key(*next);
    bool inPrev = prev != previous.end() && key(*prev) == key(*next);
    bool inCur = cur != current.end() && key(*cur) == key(*next);
    // A pair owed an exit that touches again gives Exit here and Enter further down, in the same
    // step.
    if (inOwed) emit(*owed++, Phase::Exit);
    if (inPrev && inCur) {
      emit(*cur, Phase::Stay);
      ++prev;
      ++cur;
    } else if (inPrev) {
      emit(*prev++, Phase::Exit);
    } else if (inCur) {
      emit(*cur++, Phase::Enter);
    }
  }
  owedExits.clear();
  // This step's pairs become the next comparison's `previous`. A second call without collectPairs
  // in between would find `current` empty and report an Exit for each of them.
  previous.swap(current);
  current.clear();
}

}  // namespace bd::phys

namespace bd::phys {

// Both lists are cleared and refilled by buildEvents, so a reference held across steps shows the
// new step's events.
const std::vector<TriggerEvent>& World::triggerEvents() const { return m_impl->triggerEvents; }
const std::vector<ContactEvent>& World::contactEvents() const { return m_impl->contactEvents; }

}  // namespace bd::phys
