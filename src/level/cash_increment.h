#pragma once
// SPDX-License-Identifier: Apache-2.0
// The labels of the gameplay screens: CashIncrement counts a label's amount up from 0 with an
// easing curve, totalCash shows the stored balance, CurrentLevel shows the level number.
#include "platform/core/curve.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

#include <string>

namespace bd {

// The sum of every integer in a text split at each run of non-digits ("1,250$" → 1 + 250).
int sumOfNumbers(const std::string& text);

class CashIncrement : public Behaviour {
 public:
  Curve Behavior = Curve::linear();  // easing over 0..1
  float time = 1.0f;                 // seconds of game time the count lasts
  ActionList OnComplete;             // run once when a count that is not a reward count ends
  bool Reward = false;               // a reward count runs no completion action

  // The first-activation step: reads the target amount from the label and clears the label.
  void Init();
  // Starts (true) or stops counting from 0.
  void Action(bool a);

  bool counting() const { return action; }
  int target() const { return number; }
  int shown() const { return tempNum; }

  void onFirstActive() override;
  void onFrame() override;
  static void describe(TypeBuilder<CashIncrement>& t);

 private:
  Text* label() const;
  bool action = false;
  int number = 0;
  int tempNum = 0;
  float t = 0.0f;
};

class totalCash : public Behaviour {
 public:
  Ref<Text> CashText;
  void onFrame() override;
  static void describe(TypeBuilder<totalCash>& t);
};

class CurrentLevel : public Behaviour {
 public:
  Ref<Text> text;
  std::string PreString;  // the word before the number
  void onActivate() override;
  static void describe(TypeBuilder<CurrentLevel>& t);
};

}  // namespace bd
