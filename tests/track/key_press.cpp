// SPDX-License-Identifier: Apache-2.0
#include "key_press.h"

#include "platform/input/input_state.h"
#include "track/track.h"

#include <string>

namespace bd::test {

// Replaces the predicate in the shared TrackKeys, so one key, matched by name, reads as pressed
// until released.
void keyGoesDown(std::string_view name) {
  TrackKeys::get().keyDown = [wanted = std::string(name)](Key k) { return keyName(k) == wanted; };
}

void releaseKeys() { TrackKeys::get().keyDown = nullptr; }

}  // namespace bd::test
