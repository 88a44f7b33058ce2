// SPDX-License-Identifier: Apache-2.0
#include "level/cash_increment.h"

#include "platform/core/time.h"
#include "progress/data_storage.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace bd {

// Fills the money and level-number labels. A CashIncrement takes its target from its own label's
// text in Init, so the amount must be written there beforehand; Action then starts the count, and
// onFrame moves t from 0 to past 1 while writing the eased amount. The other two behaviours write
// their text straight from DataStorage, one every frame and one on activation.
int sumOfNumbers(const std::string& text) {
  long long sum = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    long long piece = 0;
    bool fits = true;
    // Capping piece at INT_MAX keeps the next multiplication within long long while the remaining
    // digits are consumed. A run such as 2147483648 therefore adds nothing.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      piece = piece * 10 + (text[i] - '0');
      if (piece > INT_MAX) fits = false, piece = INT_MAX;  // not an integer: not added
    }
    if (fits) sum += piece;
  }
  return static_cast<int>(std::min<long long>(sum, INT_MAX));
}

Text* CashIncrement::label() const { return object().getBehaviour<Text>(); }

// Clearing the label uses up the amount: a second call on the blank label sets the target to 0. It
// also drops a count started before the first activation.
void CashIncrement::Init() {
  action = false;
  Text* l = label();
  number = l ? sumOfNumbers(l->text) : 0;
  if (l) l->text.clear();
}

// Keeps the target, so the same amount can be counted again. Stopping blanks the label as well.
void CashIncrement::Action(bool a) {
  action = a;
  if (Text* l = label()) l->text.clear();
  t = 0.0f;
}

void CashIncrement::onFirstActive() { Init(); }

void CashIncrement::onFrame() {
  if (!action || t > 1.0f) return;
  // With time 0.5 and a frame of 0.1 s, t grows by 0.2. A time of zero or less avoids the division
  // and ends the count in one frame.
  t += time > 0.0f ? Time::deltaTime() / time : 2.0f;
  // The clamp keeps a curve that overshoots from showing more than the target or a negative
  // amount.
  const float blend = std::clamp(Behavior.evaluate(t), 0.0f, 1.0f);
  // Fractions are dropped: 99 at blend 0.5 shows 49. The product is taken in double because float
  // cannot hold every large integer exactly.
  tempNum = static_cast<int>(std::trunc(static_cast<double>(number) * blend));
  if (Text* l = label()) l->text = std::to_string(tempNum) + "$";
  if (t >= 1.0f) {
    // Past 1 the count stands still, so the completion action runs exactly once.
    t = std::max(t, std::nextafter(1.0f, 2.0f));
    if (!Reward) OnComplete.run();
  }
}

void CashIncrement::describe(TypeBuilder<CashIncrement>& t) {
  t.field("Behavior", &CashIncrement::Behavior)
      .field("time", &CashIncrement::time)
      .field("OnComplete", &CashIncrement::OnComplete)
      .field("Reward", &CashIncrement::Reward)
      .field("action", &CashIncrement::action)
      .field("number", &CashIncrement::number)
      .field("tempNum", &CashIncrement::tempNum)
      .field("t", &CashIncrement::t)
      .op("Init", &CashIncrement::Init)
      .op("Action", &CashIncrement::Action);
}

void totalCash::onFrame() {
  if (Text* l = CashText.get()) l->text = std::to_string(DataStorage::Cash()) + "$";
}

void totalCash::describe(TypeBuilder<totalCash>& t) { t.field("CashText", &totalCash::CashText); }

void CurrentLevel::onActivate() {
  const int level = DataStorage::current_level;
  // In mode 1 level 0 shows as 1; in other modes numbering starts at level 5, so level 7 shows as
  // 3.
  const int number = DataStorage::CurrentMode() == 1 ? level + 1 : level - 5 + 1;
  if (Text* l = text.get()) l->text = PreString + " " + std::to_string(number);
}

void CurrentLevel::describe(TypeBuilder<CurrentLevel>& t) {
  t.field("text", &CurrentLevel::text).field("PreString", &CurrentLevel::PreString);
}

}  // namespace bd
