// SPDX-License-Identifier: Apache-2.0
// busdrive: the game in a window, or headless for tests and automation.
#include "app/app.h"

#include <iostream>

int main(int argc, char** argv) {
  bd::Options options;
  if (auto exit = bd::parseOptions(argc, argv, options)) return *exit;
  bd::App app(options);
  if (!options.exportFile.empty() || !options.importFile.empty()) return app.transferProgress();
  if (!app.start()) return 2;
  const int code = options.headless ? app.runHeadless() : app.runWindow();
  app.shutdown();
  return code;
}
