#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's front door in a window, for the menu benchmarks: every type registered as the app
// does it, the game's build list, a returning player's data in memory (consent answered, welcome
// cash paid, no daily prize waiting), adverts left unfilled, and frames stepped and drawn as the
// window loop does.
#include "platform/render/scene/render_session.h"

#include <string>

namespace bd::bench {

class MenuSession {
 public:
  // Opens the window (1280 x 720, no vsync) and brings the game up; false without a display.
  bool open();
  // Loads a scene of the build list at once and draws its first frame.
  bool load(int index);
  // One frame: the runtime at 1/60 s, drawn and shown.
  void frame();
  std::string sceneName() const;
  // Frames until the active scene is `name` and its first frame is drawn; false after `limit`.
  bool framesUntilScene(const std::string& name, int limit = 600);
  RenderSession& session() { return m_session; }

 private:
  RenderSession m_session;
  bool m_open = false;
};

// A returning player's data in the settings store.
void returningPlayer();

}  // namespace bd::bench
