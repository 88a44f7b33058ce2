#include "fuzz_support.h"

#include "app/app.h"
#include "platform/store/settings_store.h"

namespace bd::fuzz {

void setUp() {
  static bool once = [] {
    log::setEcho(false);
    registerAllTypes();
    linkPlatformToGame();
    setBuildList(assetsDirectory());
    return true;
  }();
  (void)once;
  // Keep memory flat over millions of runs.
  if (log::lineCount() > 10000) log::clearMemory();
}

}  // namespace bd::fuzz
