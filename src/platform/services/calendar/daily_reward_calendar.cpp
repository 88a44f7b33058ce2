// SPDX-License-Identifier: Apache-2.0
#include "platform/services/calendar/daily_reward_calendar.h"

#include "platform/core/scene_object.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdio>

namespace bd {

namespace {

// Works out which reward day can be claimed from two stored values, a count of claimed days and
// the date of the last claim, and fills the panel from the answer. WaitingDay decides; Claim pays
// by it and writes both values, and refresh redraws from it. Opening, claiming and a change of
// local date all lead back to refresh.
SettingsStore& store() { return SettingsStore::instance(); }

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date.
long daysFromCivil(int y, int m, int d) {
  // Counting January and February with the year before puts the leap day at a year's end.
  // 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 - 719468
  // = 0.
  y -= m <= 2 ? 1 : 0;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Going through the text drops the time of day and yields the same kind of number as the stored
// date, so the two compare directly.
long today() { return DailyRewardCalendar::dayNumber(DailyRewardCalendar::dateText(Device::localTime())); }

void setText(SceneObject* cell, const char* child, const std::string& text) {
  if (SceneObject* o = cell ? cell->findChild(child) : nullptr)
    if (Text* t = o->getBehaviour<Text>()) t->text = text;
}

void showChild(SceneObject* cell, const char* child, bool on) {
  if (SceneObject* o = cell ? cell->findChild(child) : nullptr) o->setActive(on);
}

}  // namespace

long DailyRewardCalendar::dayNumber(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return -1;
  // With these eight characters known to be digits, stoi below cannot throw.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (s[i] < '0' || s[i] > '9') return -1;
  const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  // The month is tested first because daysInMonth indexes its table with it; 2023-02-29 is turned
  // away here, 2024-02-29 passes.
  if (m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return -1;
  return daysFromCivil(y, m, d);
}

std::string DailyRewardCalendar::dateText(const std::tm& t) {
  char buf[16];
  // The remainders hold the fields to four and two digits, the widths dayNumber expects: tm_year
  // 125, tm_mon 0 and tm_mday 5 give 2025-01-05.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100, t.tm_mday % 100);
  return buf;
}

const DailyReward* DailyRewardCalendar::Reward(int day) const {
  if (day < 1 || day > static_cast<int>(rewards.size())) return nullptr;
  return &rewards[static_cast<std::size_t>(day - 1)];
}

int DailyRewardCalendar::storedClaims() const {
  // A stored count above the number of rewards, as after the round was shortened, reads as a
  // finished round.
  return std::clamp(store().getInt(kClaimedKey), 0, static_cast<int>(rewards.size()));
}

int DailyRewardCalendar::ClaimedDays() const { return storedClaims(); }

int DailyRewardCalendar::WaitingDay() const {
  const int days = static_cast<int>(rewards.size());
  if (days == 0) return 0;
  // Only a date past the last claim's opens the next day: a clock set back pays nothing twice.
  const long last = dayNumber(store().getString(kDateKey));
  if (last >= 0 && today() <= last) return 0;
  const int claimed = storedClaims();
  // With seven rewards, a count of 3 offers day 4 and a count of 7 starts over at day 1.
  return claimed >= days ? 1 : claimed + 1;
}

void DailyRewardCalendar::Claim() {
  const int day = WaitingDay();
  if (day == 0) return;
  // Listeners run before the store changes, so WaitingDay still names this day to them.
  onClaimPrize.fire(day);
  store().setInt(kClaimedKey, day);
  store().setString(kDateKey, dateText(Device::localTime()));
  onPrizeGranted.fire(day, Reward(day)->amount);
  refresh();
}

void DailyRewardCalendar::refresh() {
  m_shownDay = today();
  const int days = static_cast<int>(rewards.size());
  const int waiting = WaitingDay();
  // A round that is over shows as a fresh one once its next claim is waiting.
  const int claimed = waiting == 1 ? 0 : storedClaims();
  // Cells beyond the last reward keep their number but get an empty caption.
  for (int i = 0; i < static_cast<int>(dayCells.size()); ++i) {
    SceneObject* cell = dayCells[static_cast<std::size_t>(i)].get();
    const DailyReward* r = Reward(i + 1);
    setText(cell, "Day", "Day " + std::to_string(i + 1));
    setText(cell, "Caption", r ? r->caption : "");
    showChild(cell, "Claimed", i < claimed);
    showChild(cell, "Today", i + 1 == waiting);
  }
  if (Button* b = claimButton.get()) b->interactable = waiting != 0;
  if (Text* t = statusText.get()) {
    // When nothing is waiting, a full count means the round's last day is already claimed, so the
    // text names day 1.
    const int next = claimed >= days ? 1 : claimed + 1;
    if (days == 0) t->text.clear();
    else if (waiting != 0) t->text = "Day " + std::to_string(waiting) + ": your reward is waiting";
    else t->text = "Come back tomorrow for day " + std::to_string(next);
  }
}

void DailyRewardCalendar::showPanel(bool open) {
  setActive(panel, open);
  onPanelShown.fire(open);
}

void DailyRewardCalendar::Initialize() {
  refresh();
  // Fires after the cells are filled and before the panel is shown or hidden, so onInitialize
  // comes ahead of onPanelShown.
  onInitialize.fire(rewards.empty(), rewards.empty() ? "the calendar has no days" : "");
  showPanel(openWhenWaiting && WaitingDay() != 0);
}

void DailyRewardCalendar::Open() {
  refresh();
  showPanel(true);
}

void DailyRewardCalendar::Close() { showPanel(false); }

bool DailyRewardCalendar::IsOpen() const {
  const SceneObject* p = panel.get();
  return p && p->activeInHierarchy();
}

void DailyRewardCalendar::onFirstActive() { Initialize(); }

void DailyRewardCalendar::onFrame() {
  // Tests for a different day, not a later one, so a date moved back also refills the panel.
  if (today() != m_shownDay) refresh();
}

void DailyReward::describe(TypeBuilder<DailyReward>& t) {
  t.field("amount", &DailyReward::amount).field("caption", &DailyReward::caption);
}

void DailyRewardCalendar::describe(TypeBuilder<DailyRewardCalendar>& t) {
  t.field("rewards", &DailyRewardCalendar::rewards)
      .field("panel", &DailyRewardCalendar::panel)
      .field("dayCells", &DailyRewardCalendar::dayCells)
      .field("claimButton", &DailyRewardCalendar::claimButton)
      .field("statusText", &DailyRewardCalendar::statusText)
      .field("openWhenWaiting", &DailyRewardCalendar::openWhenWaiting)
      .property("waitingDay", &DailyRewardCalendar::WaitingDay)
      .property("claimedDays", &DailyRewardCalendar::ClaimedDays)
      .property("isOpen", &DailyRewardCalendar::IsOpen)
      .op("Initialize", &DailyRewardCalendar::Initialize)
      .op("Open", &DailyRewardCalendar::Open)
      .op("Close", &DailyRewardCalendar::Close)
      .op("Claim", &DailyRewardCalendar::Claim);
}

void registerDailyCalendarTypes() {
  Registry& r = Registry::get();
  r.add<DailyReward>("DailyReward");
  r.add<DailyRewardCalendar>("DailyRewardCalendar");
}

}  // namespace bd
