// SPDX-License-Identifier: Apache-2.0
// The end of a level: completion with its progress, stars and reward, the complete panels, the
// double reward, failure, and the rating buttons.
#include "level/cash_increment.h"
#include "level/main_script.h"
#include "level/time_system.h"
#include "level/timerscript.h"
#include "platform/core/log.h"
#include "platform/services/review_prompt.h"
#include "platform/store/settings_store.h"
#include "progress/data_storage.h"
#include "track/sound_manager.h"

namespace bd {
namespace {

// The last level index of each mode.
constexpr int kLastSimpleLevel = 14;
constexpr int kLastStairsLevel = 4;
constexpr int kStarsPerCompletion = 3;
// Completions since the last failure (the review prompt's rule).
constexpr const char* kComp = "Comp";

std::string cashLabel(long long amount) { return std::to_string(amount) + "$"; }

// Re-reads a label's amount and counts it up again as a reward count (no completion action).
void recount(Text* label) {
  // The label's text must already hold the final amount when this is called, because the count
  // takes its target from it.
  if (!label) return;
  if (auto* count = label->object().getBehaviour<CashIncrement>()) {
    count->Init();
    count->Action(true);
    count->Reward = true;
  }
}

}  // namespace

// Stops the advert countdown and the clock first, then stores progress and stars, pays the reward
// and schedules the complete panel after `t` seconds.
void MainScript::OnLevelComplete(float t) {
  setAdvertCountdown(false);
  TimeSystem::TimeStopResume(false);

  const int level = DataStorage::current_level;
  if (DataStorage::CurrentMode() == 0) {
    // Level() counts simple levels from 0: a stored 3 matches index 3 + 5 = 8, and finishing that
    // level stores 4. Replaying an earlier level does not match, so progress stays as it is.
    if (level == DataStorage::Level() + kFirstSimpleLevel && level != kLastSimpleLevel)
      DataStorage::Level(DataStorage::Level() + 1);
  } else if (DataStorage::CurrentMode() == 1) {
    // Stairs levels begin at index 0 and need no offset: a stored 2 with level 2 becomes 3, and
    // the last level, 4, raises nothing.
    if (level == DataStorage::Level2() && level != kLastStairsLevel) DataStorage::Level2(DataStorage::Level2() + 1);
  }

  // RateUsButton reads this flag to decide whether the complete panel has to be opened again.
  DataStorage::level_complete = true;
  DataStorage::Stars(level, kStarsPerCompletion);
  show(CanvasObj.GamePlayScreen, false);
  TimeSystem::timeConsume();
  AddReward();
  levelCompleteScreen(t);
  if (VehicleController* v = vehicle()) v->setAudioVolume(0.0f);
}

void MainScript::levelCompleteScreen(float t) {
  SettingsStore& prefs = SettingsStore::instance();
  // From a count of 0, the first completion stores 1 and shows no prompt; the second stores 2 and
  // asks for it.
  const int comp = prefs.getInt(kComp) + 1;
  prefs.setInt(kComp, comp);
  if (comp > 1)
    if (ReviewPrompt* prompt = ReviewPrompt::find()) prompt->show();

  const int level = DataStorage::current_level;
  const int mode = DataStorage::CurrentMode();
  if (mode == 1) {
    WaitAndActive(t, level == kLastStairsLevel ? CanvasObj.AllLevelComplete : CanvasObj.LevelCompleteScreen, true);
  } else if (mode == 0) {
    if (level == kLastSimpleLevel) {
      DataStorage::Mode2Availability(1);
      WaitAndActive(t, CanvasObj.StuntModeComplete, true);
    } else {
      WaitAndActive(t, CanvasObj.LevelCompleteScreen, true);
    }
  }
}

void MainScript::AddReward() {
  // Without a level entry the reward counts as 0, and the labels still get a valid text.
  const LevelData* L = currentLevel();
  const int reward = L ? L->RewardCash : 0;
  if (Text* label = CanvasObj.CashText.get()) label->text = cashLabel(reward);
  DataStorage::Cash(DataStorage::Cash() + reward);
  if (Text* label = CanvasObj.TotalCash.get()) label->text = cashLabel(DataStorage::Cash());
}

// Runs after AddReward has paid once. With a reward of 500 and a balance of 1500 after that
// payment, the reward label becomes "1000$" and the total "2000$".
void MainScript::DoubleReward() {
  const LevelData* L = currentLevel();
  const int reward = L ? L->RewardCash : 0;
  show(CanvasObj.DoubleReward, false);
  if (Text* label = CanvasObj.CashText.get()) {
    // The factor is a long long, so doubling a large int reward cannot overflow.
    label->text = cashLabel(2LL * reward);
    recount(label);
  }
  // The level's reward is paid a second time: the player receives it twice in total.
  DataStorage::Cash(DataStorage::Cash() + reward);
  if (Text* label = CanvasObj.TotalCash.get()) {
    label->text = cashLabel(DataStorage::Cash());
    recount(label);
  }
}

void MainScript::OnLevelFail(std::string reason, float t) {
  TimeSystem::TimeStopResume(false);
  setAdvertCountdown(false);
  show(CanvasObj.GamePlayScreen, false);

  // -1 stands for a reason without a hint; the fail screen still opens. The size check covers a
  // scene that lists fewer hints.
  int hint = -1;
  if (reason == "Time Up") hint = 0;
  else if (reason == "Low Health") hint = 1;
  else if (reason == "On Fall") hint = 2;
  if (hint >= 0 && hint < static_cast<int>(CanvasObj.failGuid.size()))
    show(CanvasObj.failGuid[static_cast<std::size_t>(hint)], true);

  if (VehicleController* v = vehicle()) v->setAudioVolume(0.0f);
  if (SoundManager* sound = SoundManager::Instance()) sound->LevelFail();
  WaitAndActive(t, CanvasObj.LevelFailScreen, true);
  // A failure starts the count of completions over, which holds the review prompt back until two
  // more.
  SettingsStore::instance().setInt(kComp, 0);
}

void MainScript::RateUsButton() {
  if (DataStorage::level_complete) levelCompleteScreen(0.0f);
  WaitAndActive(0.1f, CanvasObj.RateUsScreen, false);
}

void MainScript::RateUsClose() { RateUsButton(); }

}  // namespace bd
