// SPDX-License-Identifier: Apache-2.0
#include "menus/strip_pager.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace bd {

// Remembers the x at which button 0 stands first. firstShown() and showFirst() both measure from
// it, so it must be taken while the content is still unscrolled.
void StripPager::onCreate() {
  // Read before any screen scrolls the content on its first frame.
  if (UiRect* r = content.get()) m_home = r->anchoredPosition.x;
}

// With home at 100, a spacing of 200 and the content at -300, the result is 400 / 200 = 2.
// Rounding absorbs small offsets, and the spacing test prevents a division by zero.
int StripPager::firstShown() const {
  const UiRect* r = content.get();
  if (!r || !(spacing > 0)) return 0;
  return static_cast<int>(std::lround((m_home - r->anchoredPosition.x) / spacing));
}

void StripPager::Scroll(int direction) {
  // Only the sign of the direction counts; a page below 1 moves by one button.
  const int step = direction > 0 ? std::max(page, 1) : direction < 0 ? -std::max(page, 1) : 0;
  showFirst(firstShown() + step);
}

void StripPager::showFirst(int first) {
  UiRect* r = content.get();
  if (!r || !(spacing > 0)) return;
  // The inner max keeps the upper bound at 0 for an empty strip, since std::clamp needs bounds in
  // order.
  first = std::clamp(first, 0, std::max(count - 1, 0));
  r->anchoredPosition.x = m_home - static_cast<float>(first) * spacing;
}

int StripPager::focusedButton() const {
  const FocusNavigator& focus = UiSystem::get().focus();
  const UiRect* r = content.get();
  if (!r || !focus.showing()) return -1;
  const SceneObject* strip = &r->object();
  // Climbs from the focused object to the direct child of the strip that holds it, so focus on
  // something nested inside a button counts as that button.
  for (const SceneObject* o = &focus.focused()->object(); o && o->parent(); o = o->parent()) {
    if (o->parent() != strip) continue;
    const auto& buttons = strip->children();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].get() == o) return static_cast<int>(i);
  }
  return -1;
}

void StripPager::onLateFrame() {
  const int k = focusedButton();
  // Without focus in the strip the position is left alone, so pages turned by Scroll() stay put.
  if (k < 0) return;
  // One button of room on either side of the focused one, so the next arrow press finds a button
  // on screen before the page arrows.
  const int first = firstShown(), last = first + std::max(visible, 1) - 1;
  // With 4 visible and 2 first, the last is 5. Focus on 5 makes 3 the first, so 6 comes into view;
  // focus on 2 makes 1 the first. At button 0 the request for -1 is clamped to 0.
  if (k <= first) showFirst(k - 1);
  else if (k >= last) showFirst(k - std::max(visible, 1) + 2);
}

void StripPager::describe(TypeBuilder<StripPager>& t) {
  t.field("content", &StripPager::content)
      .field("spacing", &StripPager::spacing)
      .field("count", &StripPager::count)
      .field("page", &StripPager::page)
      .field("visible", &StripPager::visible)
      .property("firstShown", &StripPager::firstShown)
      .op("Scroll", &StripPager::Scroll);
}

}  // namespace bd
