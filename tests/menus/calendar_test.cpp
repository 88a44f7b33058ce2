// SPDX-License-Identifier: Apache-2.0
// The daily-reward calendar on its own: one claim per local calendar day, a clock set back, a
// round of days starting again, stored values it cannot read, and the panel it fills in.
#include "menu_fixture.h"

#include "platform/device/device.h"
#include "platform/services/calendar/daily_reward_calendar.h"

namespace bd {
namespace {

using test::MenuTest;

// Writes down what the calendar tells the game, in order.
class CalendarLog : public Behaviour {
 public:
  std::vector<std::string> heard;
  void onCreate() override {
    DailyRewardCalendar* c = findObjectOfType<DailyRewardCalendar>(true);
    c->onClaimPrize.subscribe(this, "claim", [this](int day) { heard.push_back("claim " + std::to_string(day)); });
    c->onPrizeGranted.subscribe(this, "granted", [this, c](int day, int amount) {
      // By now the claim is stored.
      heard.push_back("granted " + std::to_string(day) + " " + std::to_string(amount) + " stored " +
                      std::to_string(c->ClaimedDays()));
    });
    c->onPanelShown.subscribe(this, "panel", [this](bool open) { heard.push_back(open ? "open" : "closed"); });
    c->onInitialize.subscribe(this, "init", [this](bool error, std::string) { heard.push_back(error ? "init error" : "init"); });
  }
  std::vector<std::string> take() { return std::exchange(heard, {}); }
};

std::string cell(int n) {
  const std::string d = "D" + std::to_string(n);
  return R"({"name": ")" + d + R"(", "children": [
      {"name": "Day", "behaviours": [{"type": "Text"}]}, {"name": "Caption", "behaviours": [{"type": "Text"}]},
      {"name": "Claimed", "active": false}, {"name": "Today", "active": false}]})";
}

// Three days: 10 cash, a bus, 30 cash.
std::string calendarScene(bool openWhenWaiting = true) {
  return R"({"objects": [
  {"name": "Calendar", "behaviours": [{"type": "Canvas"}, {"type": "DailyRewardCalendar", "fields": {
      "rewards": [{"amount": 10, "caption": "10$"}, {"amount": 0, "caption": "Bus"}, {"amount": 30, "caption": "30$"}],
      "panel": "Calendar/Panel", "dayCells": ["Calendar/Panel/D1", "Calendar/Panel/D2", "Calendar/Panel/D3"],
      "claimButton": "Calendar/Panel/Claim", "statusText": "Calendar/Panel/Status",
      "openWhenWaiting": )" + std::string(openWhenWaiting ? "true" : "false") + R"(}}],
   "children": [{"name": "Panel", "active": false, "children": [
     )" + cell(1) + "," + cell(2) + "," + cell(3) + R"(,
     {"name": "Claim", "behaviours": [{"type": "UiRect"}, {"type": "Image"}, {"type": "Button", "fields": {
        "onClick": [{"target": "Calendar", "type": "DailyRewardCalendar", "op": "Claim"}]}}]},
     {"name": "Status", "behaviours": [{"type": "Text"}]}]}]},
  {"name": "Listener", "behaviours": [{"type": "CalendarLog"}]}
]})";
}

class CalendarTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Registry::get().add<CalendarLog>("CalendarLog");
  }
  void open(const char* date, bool openWhenWaiting = true) {
    ASSERT_TRUE(Device::overrideDate(date));
    loadText(calendarScene(openWhenWaiting));
    frames(1);
  }
  static DailyRewardCalendar& calendar() { return behaviour<DailyRewardCalendar>("Calendar"); }
  static CalendarLog& listener() { return behaviour<CalendarLog>("Listener"); }
  static std::string text(const std::string& path) { return behaviour<Text>(path).text; }
  // Per cell: '.' open, 'c' claimed, 'T' today.
  static std::string cells() {
    std::string out;
    for (int d = 1; d <= 3; ++d) {
      const std::string c = "Calendar/Panel/D" + std::to_string(d);
      out += object(c + "/Claimed").activeSelf() ? 'c' : object(c + "/Today").activeSelf() ? 'T' : '.';
    }
    return out;
  }
};

TEST_F(CalendarTest, OneDayIsClaimedPerLocalCalendarDay) {
  open("2024-03-01");
  listener().take();
  struct Step {
    const char* date;
    int waiting;                     // the day waiting on that date
    std::vector<std::string> heard;  // after pressing Claim
    const char* cells;
  };
  const Step steps[] = {
      {"2024-03-01", 1, {"claim 1", "granted 1 10 stored 1"}, "c.."},
      {"2024-03-01", 0, {}, "c.."},  // the same day again
      {"2024-03-02", 2, {"claim 2", "granted 2 0 stored 2"}, "cc."},
      {"2024-02-20", 0, {}, "cc."},  // the clock set back pays nothing
      {"2024-03-02", 0, {}, "cc."},
      {"2024-03-09", 3, {"claim 3", "granted 3 30 stored 3"}, "ccc"},  // days missed in between
      {"2024-03-10", 1, {"claim 1", "granted 1 10 stored 1"}, "c.."},  // a new round
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(Device::overrideDate(s.date));
    frames(1);  // the open panel follows the date
    EXPECT_EQ(calendar().WaitingDay(), s.waiting) << s.date;
    EXPECT_EQ(behaviour<Button>("Calendar/Panel/Claim").interactable, s.waiting != 0) << s.date;
    press("Calendar/Panel/Claim");
    EXPECT_EQ(listener().take(), s.heard) << s.date;
    EXPECT_EQ(cells(), s.cells) << s.date;
    EXPECT_FALSE(behaviour<Button>("Calendar/Panel/Claim").interactable) << "nothing more to claim on " << s.date;
  }
  EXPECT_EQ(store().getString(DailyRewardCalendar::kDateKey), "2024-03-10");
}

TEST_F(CalendarTest, ThePanelOpensByItselfOnlyWhenADayIsWaiting) {
  open("2024-03-01");
  EXPECT_EQ(listener().take(), (std::vector<std::string>{"init", "open"}));
  EXPECT_TRUE(calendar().IsOpen());
  EXPECT_EQ(cells(), "T..");
  EXPECT_EQ(text("Calendar/Panel/D2/Day"), "Day 2");
  EXPECT_EQ(text("Calendar/Panel/D2/Caption"), "Bus");
  EXPECT_EQ(text("Calendar/Panel/Status"), "Day 1: your reward is waiting");
  EXPECT_TRUE(behaviour<Button>("Calendar/Panel/Claim").interactable);
  press("Calendar/Panel/Claim");
  EXPECT_EQ(text("Calendar/Panel/Status"), "Come back tomorrow for day 2");
  calendar().Close();
  EXPECT_EQ(listener().take(), (std::vector<std::string>{"claim 1", "granted 1 10 stored 1", "closed"}));

  // Opened again the same day: nothing waits, so it stays closed until the player opens it.
  open("2024-03-01");
  EXPECT_EQ(listener().take(), (std::vector<std::string>{"init", "closed"}));
  EXPECT_FALSE(calendar().IsOpen());
  calendar().Open();
  EXPECT_TRUE(calendar().IsOpen());
  EXPECT_EQ(listener().take(), std::vector<std::string>{"open"});

  // A calendar that waits to be opened.
  open("2024-03-02", false);
  EXPECT_FALSE(calendar().IsOpen());
  EXPECT_EQ(calendar().WaitingDay(), 2);
}

TEST_F(CalendarTest, StoredValuesItCannotReadCountAsNoClaim) {
  struct Case {
    const char* date;
    int claimed;
    int waiting;
  };
  const Case cases[] = {
      {"garbage", 1, 2},     {"2024-02-30", 1, 2}, {"2024-13-01", 1, 2}, {"", 0, 1},
      {"2024-3-1", 2, 3},    {"2024-03-01", 1, 0},  // a real date of today: already claimed
      {"", -5, 1},           {"", 99, 1},           // claims out of range: none, or a round done
  };
  for (const Case& c : cases) {
    store().setString(DailyRewardCalendar::kDateKey, c.date);
    store().setInt(DailyRewardCalendar::kClaimedKey, c.claimed);
    open("2024-03-01");
    EXPECT_EQ(calendar().WaitingDay(), c.waiting) << '"' << c.date << "\" " << c.claimed;
  }
}

TEST_F(CalendarTest, DaysCountAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* a;
    const char* b;
    long apart;  // b - a in days; < 0: b is not a date
  };
  const Case cases[] = {{"2023-12-31", "2024-01-01", 1}, {"2024-02-28", "2024-02-29", 1}, {"2024-02-29", "2024-03-01", 1},
                        {"2023-02-28", "2023-03-01", 1}, {"2024-01-01", "2025-01-01", 366}, {"2023-02-28", "2023-02-29", -1},
                        {"1970-01-01", "1970-01-01", 0}};
  for (const Case& c : cases) {
    const long a = DailyRewardCalendar::dayNumber(c.a), b = DailyRewardCalendar::dayNumber(c.b);
    ASSERT_GE(a, 0) << c.a;
    if (c.apart < 0) EXPECT_EQ(b, -1) << c.b;
    else EXPECT_EQ(b - a, c.apart) << c.a << " .. " << c.b;
  }
  EXPECT_EQ(DailyRewardCalendar::dayNumber("1970-01-01"), 0);
}

}  // namespace
}  // namespace bd
