// SPDX-License-Identifier: Apache-2.0
#include "progress/game_state.h"

namespace bd {

AtomicEvent<> GameState::rewardedAdCompleted;

void GameState::reset() {
  // Whole records, so a value added to one of them is reset without a line here.
  level = LevelFlags{};
  clock = LevelClock{};
  remote = RemoteValues{};
  adverts = AdvertFlags{};
  rewardedAdCompleted.clear();
}

}  // namespace bd
