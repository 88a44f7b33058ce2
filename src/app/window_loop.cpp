// The frame loop in a window.
#include "app/app.h"

#include <cstdlib>
#include <iostream>

namespace bd {

int App::runWindow() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::cerr << "busdrive: there is no display to open a window on (run with --headless)\n";
    return 2;
  }
  std::cerr << "busdrive: the window is not available in this build (run with --headless)\n";
  return 2;
}

}  // namespace bd
