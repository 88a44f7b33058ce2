#include "menus/strip_pager.h"

#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace bd {

void StripPager::onCreate() {
  // Read before any screen scrolls the content on its first frame.
  if (UiRect* r = content.get()) m_home = r->anchoredPosition.x;
}

int StripPager::firstShown() const {
  const UiRect* r = content.get();
  if (!r || !(spacing > 0)) return 0;
  return static_cast<int>(std::lround((m_home - r->anchoredPosition.x) / spacing));
}

void StripPager::Scroll(int direction) {
  UiRect* r = content.get();
  if (!r || !(spacing > 0)) return;
  const int step = direction > 0 ? std::max(page, 1) : direction < 0 ? -std::max(page, 1) : 0;
  const int first = std::clamp(firstShown() + step, 0, std::max(count - 1, 0));
  r->anchoredPosition.x = m_home - static_cast<float>(first) * spacing;
}

void StripPager::describe(TypeBuilder<StripPager>& t) {
  t.field("content", &StripPager::content)
      .field("spacing", &StripPager::spacing)
      .field("count", &StripPager::count)
      .field("page", &StripPager::page)
      .property("firstShown", &StripPager::firstShown)
      .op("Scroll", &StripPager::Scroll);
}

}  // namespace bd
