// SPDX-License-Identifier: Apache-2.0
#include "app/advert_input.h"

#include "platform/ads/ad_overlay.h"
#include "platform/input/game/game_input.h"
#include "platform/input/input_state.h"

namespace bd {

void AdvertInput::advertFrame(const InputState& state) {
  // m_letGo stays true until gameFrame clears it, so the release happens on the first frame of an
  // advert and is not repeated while it stays up.
  if (!m_letGo) {
    m_game.releaseAll();
    m_letGo = true;
  }
  const InputFrame frame = snapshotOf(state);
  m_game.pointers().forward(frame);  // the advert's panel covers the game, so taps stop there
  const auto down = [&](Key k) { return frame.down[static_cast<std::size_t>(k)]; };
  const bool closeAsked = down(Key::Escape) || down(Key::Return) || down(Key::Space) ||
                          frame.pad.wentDown(PadButton::A) || frame.pad.wentDown(PadButton::B);
  // A press made during the countdown is not remembered: the key and the finished countdown have
  // to meet in the same frame.
  if (closeAsked && FullScreenAdvert::finished()) FullScreenAdvert::close();
}

}  // namespace bd
