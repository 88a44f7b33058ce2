#pragma once
// SPDX-License-Identifier: Apache-2.0
// The player's input while a full-screen advert is in front of the game: the game gets none.
// When the advert comes up, everything the player held lets go (the bus's pedals, a held
// button); taps and clicks then reach the advert alone (its close control), and once its
// countdown has ended Escape, Enter, Space or the pad's A or B close it too.
namespace bd {

class GameInput;
class InputState;

class AdvertInput {
 public:
  explicit AdvertInput(GameInput& game) : m_game(game) {}
  // A game frame ran: the next advert starts by letting go of what is held.
  void gameFrame() { m_letGo = false; }
  // One frame of input with the advert up.
  void advertFrame(const InputState& state);

 private:
  GameInput& m_game;
  bool m_letGo = false;
};

}  // namespace bd
