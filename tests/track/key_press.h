#pragma once
// SPDX-License-Identifier: Apache-2.0
// Keys the track objects read, pressed by tests (apart from the UI headers, whose layout
// constants clash with the input layer's).
#include <string_view>

namespace bd::test {

// From now on the named key ("Z", "X", "C", ...) reads as going down on every frame.
void keyGoesDown(std::string_view name);
// No key goes down any more.
void releaseKeys();

}  // namespace bd::test
