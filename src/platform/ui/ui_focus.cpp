// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/ui_focus.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace bd {

namespace {

using Control = FocusNavigator::Control;

Vec2 centreOf(const Control& c) { return {c.x + c.w * 0.5f, c.y + c.h * 0.5f}; }

// The FocusArea that holds an object: its own or the nearest one above it that is on.
const FocusArea* areaOf(SceneObject& o) {
  for (SceneObject* p = &o; p; p = p->parent())
    if (const auto* a = p->getBehaviour<FocusArea>(); a && a->isActiveAndEnabled()) return a;
  return nullptr;
}

// The topmost item under a point that takes taps, or -1.
int topmostAt(const std::vector<UiSystem::DrawItem>& items, Vec2 p) {
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i) {
    const UiSystem::DrawItem& d = items[static_cast<std::size_t>(i)];
    if (d.graphic && d.graphic->raycastTarget && d.box.contains(p)) return i;
  }
  return -1;
}

const Control* find(const std::vector<Control>& controls, const Selectable* s, bool navigableOnly) {
  for (const Control& c : controls)
    if (c.selectable == s && (c.navigable || !navigableOnly)) return &c;
  return nullptr;
}

// The FocusAreas on screen: those that hold a reachable control (found from the controls, so a
// large scene is not searched).
std::vector<const FocusArea*> shownAreas(const std::vector<Control>& controls) {
  std::vector<const FocusArea*> out;
  for (const Control& c : controls)
    for (SceneObject* o = &c.selectable->object(); o; o = o->parent())
      if (const auto* a = o->getBehaviour<FocusArea>();
          a && a->isActiveAndEnabled() && std::find(out.begin(), out.end(), a) == out.end())
        out.push_back(a);
  return out;
}

// A button that leads back: named "Back", or the Back of a panel shown.
bool leadsBack(const Control& c, const std::vector<const FocusArea*>& areas) {
  const auto* b = dynamic_cast<const Button*>(c.selectable);
  if (!b) return false;
  if (b->object().name() == "Back") return true;
  return std::any_of(areas.begin(), areas.end(), [b](const FocusArea* a) { return a->back.get() == b; });
}

// What Escape may press: the buttons that lead back and those that take Escape as their shortcut
// (the pause button, the resume button).
bool answersEscape(const Control& c, const std::vector<const FocusArea*>& areas) {
  const auto* b = dynamic_cast<const Button*>(c.selectable);
  return b && (b->shortcut == Key::Escape || leadsBack(c, areas));
}

// The navigable controls in reading order: rows from the top (controls whose centres lie within
// half a height of the row's first), each row from the left.
std::vector<const Control*> readingOrder(const std::vector<Control>& controls) {
  std::vector<const Control*> out;
  for (const Control& c : controls)
    if (c.navigable) out.push_back(&c);
  std::stable_sort(out.begin(), out.end(), [](const Control* a, const Control* b) { return centreOf(*a).y < centreOf(*b).y; });
  for (std::size_t row = 0; row < out.size();) {
    std::size_t end = row + 1;
    const float y = centreOf(*out[row]).y, tolerance = out[row]->h * 0.5f;
    while (end < out.size() && centreOf(*out[end]).y - y <= tolerance) ++end;
    std::stable_sort(out.begin() + static_cast<long>(row), out.begin() + static_cast<long>(end),
                     [](const Control* a, const Control* b) { return a->x < b->x; });
    row = end;
  }
  return out;
}

// How far a control lies in a direction from another: the distance along it between their
// centres, plus twice the gap between their edges across it, plus a quarter of the offset of
// their centres across it (so of two controls in the same row or column the one straight ahead
// wins). Negative: not that way.
float distanceThatWay(const Control& from, const Control& to, NavAction action) {
  const Vec2 a = centreOf(from), b = centreOf(to);
  const bool vertical = action == NavAction::Up || action == NavAction::Down;
  const float sign = (action == NavAction::Down || action == NavAction::Right) ? 1.0f : -1.0f;
  const float along = (vertical ? b.y - a.y : b.x - a.x) * sign;
  if (along <= 0.5f) return -1.0f;
  const float lo = vertical ? std::max(from.x, to.x) : std::max(from.y, to.y);
  const float hi = vertical ? std::min(from.x + from.w, to.x + to.w) : std::min(from.y + from.h, to.y + to.h);
  const float gap = std::max(0.0f, lo - hi);
  const float offset = std::abs(vertical ? b.x - a.x : b.y - a.y);
  return along + 2.0f * gap + 0.25f * offset;
}

}  // namespace

std::vector<Control> FocusNavigator::reachableControls() {
  const std::vector<UiSystem::DrawItem> items = UiSystem::get().contentList();
  std::vector<Control> out;
  std::vector<const Selectable*> seen;
  for (const UiSystem::DrawItem& d : items) {
    Selectable* s = selectableOf(d.graphic);
    if (!s || std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
    seen.push_back(s);
    if (!s->usable()) continue;
    const UiBox box = uiBoxOf(s->object());
    // Reachable when a tap on its centre lands on it, not on something in front.
    const int hit = topmostAt(items, box.center());
    if (hit < 0 || selectableOf(items[static_cast<std::size_t>(hit)].graphic) != s) continue;
    const FocusArea* area = areaOf(s->object());
    out.push_back({s, box.x, box.y, box.w, box.h, hit, !area || area->navigable});
  }
  std::stable_sort(out.begin(), out.end(), [](const Control& a, const Control& b) { return a.order < b.order; });
  return out;
}

Selectable* FocusNavigator::startingControl(const std::vector<Control>& controls) const {
  // A panel in front that names its first control.
  const std::vector<const FocusArea*> areas = shownAreas(controls);
  const Control* named = nullptr;
  for (const FocusArea* a : areas) {
    const Control* c = find(controls, a->first.get(), true);
    if (c && (!named || c->order > named->order)) named = c;
  }
  if (named) return named->selectable;
  // Otherwise the first in reading order, passing over the Back buttons (Enter should not leave).
  const std::vector<const Control*> order = readingOrder(controls);
  for (const Control* c : order)
    if (!leadsBack(*c, areas)) return c->selectable;
  return order.empty() ? nullptr : order.front()->selectable;
}

void FocusNavigator::focus(Selectable* s) {
  m_focus = s;
  m_showing = s != nullptr;
  m_atStart = false;
}

void FocusNavigator::reset() {
  m_focus.reset();
  m_showing = false;
  m_atStart = false;
}

void FocusNavigator::refresh() {
  if (!m_showing) return;
  const std::vector<Control> controls = reachableControls();
  // A start the player has not moved from yet follows the screen as it comes in: its named first
  // control may become usable a few frames after the screen opens.
  if (m_atStart) {
    if (Selectable* start = startingControl(controls)) m_focus = start;
    return;
  }
  if (find(controls, m_focus.get(), true)) return;
  // A control still on screen but no longer usable (the input mode just chosen) hands the focus on
  // as Tab would; a control that went away with its panel, to the new screen's start.
  const Selectable* old = m_focus.get();
  if (old && old->object().activeInHierarchy()) {
    const UiBox was = uiBoxOf(old->object());
    const std::vector<const Control*> order = readingOrder(controls);
    for (const Control* c : order) {
      const bool sameRow = std::abs(centreOf(*c).y - was.center().y) <= std::min(c->h, was.h) * 0.5f;
      if (sameRow ? c->x > was.x : centreOf(*c).y > was.center().y) {
        m_focus = c->selectable;
        return;
      }
    }
    if (!order.empty()) {
      m_focus = order.front()->selectable;
      return;
    }
  }
  m_focus = startingControl(controls);
  m_atStart = true;
}

bool FocusNavigator::move(NavAction action, const std::vector<Control>& controls) {
  const Control* current = find(controls, m_focus.get(), true);
  if (!current || !m_showing) {
    // The first key only shows where the focus is (or starts it): nothing moves or clicks yet.
    if (!current) {
      m_focus = startingControl(controls);
      m_atStart = true;
    }
    m_showing = true;
    return m_focus.get() != nullptr;
  }
  m_atStart = false;
  if (auto* slider = dynamic_cast<Slider*>(current->selectable);
      slider && (action == NavAction::Left || action == NavAction::Right)) {
    const float step = slider->wholeNumbers ? 1.0f : (slider->maxValue - slider->minValue) * kSliderStep;
    slider->setValue(slider->value() + (action == NavAction::Right ? step : -step));
    return true;
  }
  if (action == NavAction::Next || action == NavAction::Previous) {
    const std::vector<const Control*> order = readingOrder(controls);
    const auto at = std::find(order.begin(), order.end(), current) - order.begin();
    const long n = static_cast<long>(order.size());
    const long to = ((at + (action == NavAction::Next ? 1 : -1)) % n + n) % n;
    m_focus = order[static_cast<std::size_t>(to)]->selectable;
    return true;
  }
  const Control* best = nullptr;
  float bestDistance = 0;
  for (const Control& c : controls) {
    if (!c.navigable || &c == current) continue;
    const float d = distanceThatWay(*current, c, action);
    if (d >= 0 && (!best || d < bestDistance)) {
      best = &c;
      bestDistance = d;
    }
  }
  if (!best) return false;  // nothing that way: the focus stays
  m_focus = best->selectable;
  return true;
}

bool FocusNavigator::cancel(const std::vector<Control>& controls) {
  const std::vector<const FocusArea*> areas = shownAreas(controls);
  const Control* back = nullptr;
  for (const Control& c : controls)
    if (answersEscape(c, areas) && (!back || c.order > back->order)) back = &c;
  if (!back) return false;
  m_showing = true;  // a player on the keys: the next screen shows where the focus is
  return UiSystem::press(*static_cast<Button*>(back->selectable));
}

bool FocusNavigator::navigate(NavAction action) {
  const std::vector<Control> controls = reachableControls();
  if (action == NavAction::Cancel) return cancel(controls);
  if (action != NavAction::Submit) return move(action, controls);
  const Control* current = m_showing ? find(controls, m_focus.get(), true) : nullptr;
  if (!current) return move(action, controls);
  if (auto* b = dynamic_cast<Button*>(current->selectable)) return UiSystem::press(*b);
  if (auto* t = dynamic_cast<Toggle*>(current->selectable)) {
    t->setIsOn(!t->isOn());
    return true;
  }
  return false;  // a slider is moved with left and right
}

bool FocusNavigator::pressShortcut(Key key) {
  if (key == Key::Unknown) return false;
  const Control* hit = nullptr;
  const auto controls = reachableControls();  // `hit` points into it until the press
  for (const Control& c : controls) {
    const auto* b = dynamic_cast<const Button*>(c.selectable);
    if (b && b->shortcut == key && (!hit || c.order > hit->order)) hit = &c;
  }
  return hit && UiSystem::press(*static_cast<Button*>(hit->selectable));
}

void FocusArea::describe(TypeBuilder<FocusArea>& t) {
  t.field("navigable", &FocusArea::navigable).field("first", &FocusArea::first).field("back", &FocusArea::back);
}

}  // namespace bd
