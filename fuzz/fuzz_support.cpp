#include "fuzz_support.h"

#include "app/app.h"
#include "platform/store/settings_store.h"

#include <cstdlib>

namespace bd::fuzz {

void setUp() {
  static bool once = [] {
    log::setEcho(false);
    registerAllTypes();
    linkPlatformToGame();
    setBuildList(assetsDirectory());
    // The scenes are unloaded at exit as the game does, so a routine still waiting then is
    // destroyed rather than reported as a leak. The managers exist first: they outlive the call.
    Runtime::get();
    SceneManager::get();
    std::atexit([] { SceneManager::get().shutdown(); });
    return true;
  }();
  (void)once;
  // Keep memory flat over millions of runs.
  if (log::lineCount() > 10000) log::clearMemory();
}

}  // namespace bd::fuzz
