#pragma once
// SPDX-License-Identifier: Apache-2.0
// The daily-reward calendar: a round of days, each with its own reward, of which the player claims
// one per local calendar day (the device's date). The rewards and the panel are set in the scene;
// the claims are kept in the settings store under the calendar's own keys:
//   "DailyCalendar.Claimed"  int     days claimed in the current round (0 up to the number of days)
//   "DailyCalendar.Date"     string  the local date of the last claim, "YYYY-MM-DD"
// A day can be claimed once the date is past the last claim's: the same day again, or a clock set
// back, claims nothing. After the last day of a round the next claim starts a new round at day 1.
// A stored date that cannot be read counts as no claim yet.
//
// The panel shows each day in a cell of its own (`dayCells`, in order), whose children the
// calendar fills in: "Day" (Text: "Day N"), "Caption" (Text: the reward's caption), "Claimed"
// (shown once the day is claimed) and "Today" (shown on the day that can be claimed now). The claim
// button is interactable only while a day is waiting, and the status text says what comes next.
//
// What the game hears, in order, on a claim: onClaimPrize(day), then, once the claim is stored,
// onPrizeGranted(day, amount). onPanelShown(open) each time the calendar shows or hides its panel:
// at initialisation (shown when a day is waiting and openWhenWaiting is set, hidden otherwise),
// when the player opens it and when it is closed. onInitialize(error, message) once set up.
#include "platform/core/event.h"
#include "platform/core/registry.h"

#include <ctime>
#include <string>
#include <vector>

namespace bd {

class Button;
class Text;

// One day of the calendar, set in the scene.
struct DailyReward {
  int amount = 0;       // what the game is handed for the day (cash on a cash day)
  std::string caption;  // what the day's cell shows: "150$", "Bus", ...
  static void describe(TypeBuilder<DailyReward>& t);
};

class DailyRewardCalendar : public Behaviour {
 public:
  static constexpr const char* kClaimedKey = "DailyCalendar.Claimed";
  static constexpr const char* kDateKey = "DailyCalendar.Date";

  std::vector<DailyReward> rewards;        // day 1 first
  Ref<SceneObject> panel;                  // the calendar's panel
  std::vector<Ref<SceneObject>> dayCells;  // one cell per day, in order
  Ref<Button> claimButton;
  Ref<Text> statusText;
  bool openWhenWaiting = true;  // the panel opens by itself at initialisation when a day is waiting

  Event<bool, std::string> onInitialize;  // (error, message)
  Event<int> onClaimPrize;                // the day claimed, from 1
  Event<int, int> onPrizeGranted;         // (day, amount), after the claim is stored
  Event<bool> onPanelShown;               // the panel shown (true) or hidden

  // Sets the panel up from the stored claims and shows or hides it; runs before the first frame.
  void Initialize();
  void Open();
  void Close();
  bool IsOpen() const;
  // Claims the day that is waiting; nothing when none is.
  void Claim();
  // The day that can be claimed today (from 1), or 0.
  int WaitingDay() const;
  // Days claimed in the current round.
  int ClaimedDays() const;
  // The reward of a day (from 1), or null outside the round.
  const DailyReward* Reward(int day) const;

  // Days since 1970-01-01 of a local date; -1 for a string that is not a real "YYYY-MM-DD".
  static long dayNumber(const std::string& yyyyMmDd);
  static std::string dateText(const std::tm& t);

  void onFirstActive() override;
  // A new local day while the menu is open (midnight, or the device date moved) is shown at once.
  void onFrame() override;
  static void describe(TypeBuilder<DailyRewardCalendar>& t);

 private:
  void showPanel(bool open);
  void refresh();
  int storedClaims() const;
  long m_shownDay = -1;  // the local day the panel was last filled in for
};

void registerDailyCalendarTypes();

}  // namespace bd
