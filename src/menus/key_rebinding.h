#pragma once
// SPDX-License-Identifier: Apache-2.0
// Rebinding the driving keys on the settings panel (platform/input/game/key_bindings.h):
//   KeyBindingButton  one slot of one driving action: shows its key; pressed, it waits for the
//                     next key, which becomes the slot's (Escape keeps the key it had; a key that
//                     cannot be bound is ignored and the button keeps waiting);
//   KeyListText       the panel's list of the keys, written from a template in which {Gas},
//                     {Brake}, {SteerLeft}, {SteerRight} and {Handbrake} stand for the keys bound
//                     to each action ("Up arrow or W"), so it always says what the keys are;
//   KeyBindingsPanel  its ResetKeys gives every action its first keys back.
// Every change is stored at once.
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

class KeyBindingButton : public Behaviour {
 public:
  std::string action;  // "Gas", "Brake", "SteerLeft", "SteerRight", "Handbrake"
  int slot = 0;        // 0 or 1
  Ref<Text> label;
  std::string waitingText = "Press a key";
  Color waitingColor{0.95f, 0.7f, 0.15f, 1};  // the button's colour while it waits

  bool waiting() const { return m_waiting; }
  // Waits for the next key (a second press stops waiting).
  void Listen();

  void onCreate() override;
  void onActivate() override;
  void onDeactivate() override;
  void onFrame() override;
  static void describe(TypeBuilder<KeyBindingButton>& t);

 private:
  void take(Key key);
  void refresh();
  void setWaiting(bool waiting);
  bool m_waiting = false;
  unsigned m_shown = ~0u;
  Color m_color{1, 1, 1, 1};
};

class KeyListText : public Behaviour {
 public:
  Ref<Text> label;       // empty: the text on this object
  std::string format;    // empty: the label's own text when the panel loads
  void onCreate() override;
  void onActivate() override;
  void onFrame() override;
  // The template with each action's keys put in.
  static std::string fill(const std::string& format);
  static void describe(TypeBuilder<KeyListText>& t);

 private:
  unsigned m_shown = ~0u;
};

class KeyBindingsPanel : public Behaviour {
 public:
  void ResetKeys();
  static void describe(TypeBuilder<KeyBindingsPanel>& t);
};

}  // namespace bd
