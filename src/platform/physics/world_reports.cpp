// SPDX-License-Identifier: Apache-2.0
// The per-step trigger and contact reports: which pairs touch now, compared with the last step.
#include <algorithm>

#include "platform/physics/trigger_overlap.h"
#include "platform/physics/world_impl.h"

namespace bd::phys {

void World::Impl::sortManifolds() {
  // By the pair's ids; compound colliders give one manifold per pair of child shapes, and those
  // of one pair of bodies come next to each other.
  sortedManifolds.clear();
  for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const Body* x = bodyOf(m->getBody0());
    const Body* y = bodyOf(m->getBody1());
    if (!x || !y || x == y) continue;
    SortedManifold& s = sortedManifolds.emplace_back();
    s.manifold = m;
    s.swap = x->id > y->id;
    s.a = s.swap ? y->id : x->id;
    s.b = s.swap ? x->id : y->id;
    s.trigger = x->trigger || y->trigger;
    s.aIsTrigger = s.swap ? y->trigger : x->trigger;
  }
  std::sort(sortedManifolds.begin(), sortedManifolds.end(), [](const SortedManifold& l, const SortedManifold& r) {
    return l.a != r.a ? l.a < r.a : l.b < r.b;
  });
  manifoldsSortedAt = dispatcher->manifoldChanges();
}

void World::Impl::collectPairs() {
  current.clear();
  // A resting pile keeps its manifolds from step to step: its pairs come out in the same order,
  // and only the manifolds' points are read.
  if (manifoldsSortedAt != dispatcher->manifoldChanges()) sortManifolds();
  for (const SortedManifold& s : sortedManifolds) {
    const btPersistentManifold* m = s.manifold;
    const int points = m->getNumContacts();
    if (points == 0) continue;
    int deepest = 0;
    for (int p = 1; p < points; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
    const btManifoldPoint& cp = m->getContactPoint(deepest);
    if (cp.getDistance() > kTouchDistance) continue;
    // Of a pair's several manifolds the deepest stands for the pair.
    PairRecord* r = nullptr;
    if (!current.empty() && current.back().a == s.a && current.back().b == s.b) {
      if (!(cp.getDistance() < current.back().separation)) continue;
      r = &current.back();
    } else {
      r = &current.emplace_back();
    }
    // Bullet's normal points from body1 towards body0 and its point B lies on body1.
    r->a = s.a;
    r->b = s.b;
    r->trigger = s.trigger;
    r->aIsTrigger = s.aIsTrigger;
    r->separation = float(cp.getDistance());
    r->normal = toGlm(s.swap ? -cp.m_normalWorldOnB : cp.m_normalWorldOnB);
    r->point = toGlm(s.swap ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
  }
}

void World::Impl::buildEvents() {
  triggerEvents.clear();
  contactEvents.clear();
  if (owedExits.empty() && previous.empty() && current.empty()) return;
  auto emit = [this](const PairRecord& p, Phase phase) {
    if (p.trigger) {
      triggerEvents.push_back({p.aIsTrigger ? p.a : p.b, p.aIsTrigger ? p.b : p.a, phase});
    } else {
      contactEvents.push_back({p.a, p.b, phase, p.point, p.normal, p.separation});
    }
  };

  std::sort(owedExits.begin(), owedExits.end(), [](const PairRecord& l, const PairRecord& r) { return l.key() < r.key(); });
  constexpr std::uint64_t kEnd = ~std::uint64_t{0};
  auto keyAt = [kEnd](const std::vector<PairRecord>& list, std::size_t i) { return i < list.size() ? list[i].key() : kEnd; };
  std::size_t owed = 0, prev = 0, cur = 0;
  // Three sorted lists merged by pair; an owed exit comes before a new enter of the same pair.
  for (;;) {
    const std::uint64_t ko = keyAt(owedExits, owed), kp = keyAt(previous, prev), kc = keyAt(current, cur);
    const std::uint64_t next = std::min({ko, kp, kc});
    if (next == kEnd) break;
    if (ko == next) emit(owedExits[owed++], Phase::Exit);
    if (kp == next && kc == next) {
      emit(current[cur++], Phase::Stay);
      ++prev;
    } else if (kp == next) {
      emit(previous[prev++], Phase::Exit);
    } else if (kc == next) {
      emit(current[cur++], Phase::Enter);
    }
  }
  owedExits.clear();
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
