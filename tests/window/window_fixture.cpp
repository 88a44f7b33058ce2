// SPDX-License-Identifier: Apache-2.0
#include "window_fixture.h"

#include "platform/audio/model/audio_model.h"
#include "platform/input/game/driving_input.h"
#include "platform/ui/ui.h"

namespace bd::test {

void WindowTest::SetUp() {
  CoreTest::SetUp();
  registerUiModel();
  registerGameInputTypes();
  static bool audio = false;
  // The static flag limits the audio registration to the first test of the process.
  if (!audio) {
    // Lengths in seconds of the clips these tests name.
    registerAudioModel([](const std::string& n) -> float {
      if (n == "music_menu") return 16.0f;
      if (n == "engine") return 2.0f;
      if (n == "click") return 0.08f;
      return -1.0f;
    });
    audio = true;
  }
  UiSystem::get().reset();
}

}  // namespace bd::test
