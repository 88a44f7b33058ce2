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
    // A routine still waiting at exit is destroyed rather than reported as a leak. Only the
    // routines: the scenes' objects stay, as other systems they would call on are gone by then.
    // The runtime exists first, so it outlives the call.
    Runtime::get();
    std::atexit([] { Runtime::get().resetForTests(); });
    return true;
  }();
  (void)once;
  // Keep memory flat over millions of runs.
  if (log::lineCount() > 10000) log::clearMemory();
}

}  // namespace bd::fuzz
