// SPDX-License-Identifier: Apache-2.0
// The keyboard hook of the track objects, apart from the UI headers (the input layer has its own
// reference-layout constants).
#include "platform/input/input_state.h"
#include "track/track.h"

namespace bd {

TrackKeys& TrackKeys::get() {
  static TrackKeys keys;
  return keys;
}

bool TrackKeys::effectKeyDown() {
  const auto& down = get().keyDown;
  return down && (down(Key::Z) || down(Key::X) || down(Key::C));
}

}  // namespace bd
