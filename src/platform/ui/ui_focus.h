#pragma once
// SPDX-License-Identifier: Apache-2.0
// Keyboard and gamepad focus over the UI, the same for every scene without code of its own:
//   - the arrows (or the d-pad) move a visible focus to the nearest control that way; Tab and
//     Shift+Tab go through the controls in reading order, round and round;
//   - Enter (or A) presses the focused button or flips the focused toggle; on a focused slider
//     left and right step the value instead of moving away;
//   - Escape (or B) presses the screen's Back: the topmost of the buttons whose `shortcut` is
//     Escape, the `back` buttons of the FocusAreas shown, and the buttons named "Back";
//   - any other key named as a button's `shortcut` presses that button.
// The controls are the buttons, sliders and toggles a tap could reach now: shown, interactable,
// and not covered by anything drawn over their centre (a panel in front hides the screen behind).
// A FocusArea on a panel names the control focus starts on there (`first`) and the panel's Back,
// or keeps the arrows and Enter away from its controls (`navigable` false: the driving screen,
// where the arrows drive the bus); its shortcuts still work. An area counts while one of the
// controls inside it is reachable. The focus shows once a key or the pad
// has moved it; a mouse press or a touch hides it again.
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/input/keys.h"

#include <vector>

namespace bd {

class Button;
class Selectable;
struct UiBox;

class FocusArea : public Behaviour {
 public:
  bool navigable = true;      // false: arrows, Tab and Enter leave this panel's controls alone
  Ref<Selectable> first;      // where the focus starts on this panel (may be empty)
  Ref<Button> back;           // this panel's Back (may be empty)
  static void describe(TypeBuilder<FocusArea>& t);
};

enum class NavAction { Up, Down, Left, Right, Next, Previous, Submit, Cancel };

class FocusNavigator {
 public:
  // A slider steps by this share of its range for one left or right.
  static constexpr float kSliderStep = 0.1f;

  // One key or pad press. Returns whether it did something (moved, pressed, stepped).
  bool navigate(NavAction action);
  // Presses the topmost reachable button whose shortcut is `key`; false when there is none.
  bool pressShortcut(Key key);
  // While the focus shows: a focused control that went away (its panel closed) hands the focus
  // to the first control of what is on screen now, one that can no longer be pressed to the
  // control after it in reading order. Call once a frame.
  void refresh();
  // The focused control, or null; the focus is drawn only while `showing()`.
  Selectable* focused() const { return m_focus.get(); }
  bool showing() const { return m_showing && m_focus.get() != nullptr; }
  void focus(Selectable* s);
  // A pointer was used: the focus hides (and the next key starts it again where it was).
  void hide() { m_showing = false; }
  void reset();

  struct Control {
    Selectable* selectable;
    float x, y, w, h;  // reference pixels
    int order;         // draw order: higher is in front
    bool navigable;    // not inside a FocusArea that keeps the arrows away
  };
  // Every control a tap could reach now, in draw order.
  static std::vector<Control> reachableControls();

 private:
  Selectable* startingControl(const std::vector<Control>& controls) const;
  bool move(NavAction action, const std::vector<Control>& controls);
  bool cancel(const std::vector<Control>& controls);
  Ref<Selectable> m_focus;
  bool m_showing = false;
  bool m_atStart = false;  // the focus is the screen's start, not moved by the player yet
};

}  // namespace bd
