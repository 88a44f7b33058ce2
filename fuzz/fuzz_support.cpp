// SPDX-License-Identifier: Apache-2.0
#include "fuzz_support.h"

#include "app/app.h"
#include "platform/device/device.h"
#include "platform/store/settings_store.h"

#include <cstdlib>

namespace bd::fuzz {

void setUp() {
  static bool once = [] {
    log::setEcho(false);
    Device::setHeadless(true);  // as a headless game: a link the fuzzer taps opens no browser
    registerAllTypes();
    linkPlatformToGame();
    setBuildList(assetsDirectory());
    // What is still waiting at exit (routines, scenes) goes with the engine (fuzz_engine.cpp).
    return true;
  }();
  (void)once;
  // Keep memory flat over millions of runs.
  if (log::lineCount() > 10000) log::clearMemory();
}

}  // namespace bd::fuzz
