#pragma once
// SPDX-License-Identifier: Apache-2.0
// Arrows that page a horizontal strip of buttons (the level strips): each press moves the strip's
// content by whole buttons, never past its first or last button. Where the strip starts is wherever
// the content sits when the screen has drawn it, so the screen's own scroll to the newest level
// is kept. A button that the keyboard or gamepad focus moves to is scrolled into view.
#include "platform/core/registry.h"

namespace bd {

class UiRect;

class StripPager : public Behaviour {
 public:
  Ref<UiRect> content;    // the strip's content
  float spacing = 282.0f; // reference pixels from one button to the next
  int count = 1;          // buttons on the strip
  int page = 1;           // buttons moved by one press
  int visible = 1;        // buttons the screen shows whole at once

  // +1 shows later buttons, -1 earlier ones.
  void Scroll(int direction);
  // The button at the strip's left edge, counted from 0.
  int firstShown() const;

  void onCreate() override;
  void onLateFrame() override;
  static void describe(TypeBuilder<StripPager>& t);

 private:
  void showFirst(int first);
  // The place on the strip of the focused button, or -1 when the focus is elsewhere.
  int focusedButton() const;
  float m_home = 0;  // the content's x with button 0 at the left edge
};

}  // namespace bd
