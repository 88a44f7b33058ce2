// SPDX-License-Identifier: Apache-2.0
// The driver's window command: `screenshot FILE` writes a PNG of the frame. A run in a window
// uses its last frame. A headless run has no renderer unless BUSDRIVE_RENDER=1 is set, in which
// case a hidden window is opened (on the display, e.g. under xvfb-run) the first time and the game
// as it stands is drawn into it for each screenshot.
#include "app/driver.h"

#include "platform/device/device.h"
#include "platform/render/frames_shown.h"
#include "platform/render/scene/picture_settings.h"
#include "platform/render/scene/render_session.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace bd {

namespace {

bool renderingAsked() {
  const char* v = std::getenv("BUSDRIVE_RENDER");
  return v && std::string(v) == "1";
}

}  // namespace

void addWindowCommands(Driver& driver) {
  // Any frame of a run that may take screenshots may be the one in the picture.
  if (Device::headless() && renderingAsked()) setFramesShown(true);
  auto hidden = std::make_shared<RenderSession>();
  using Reply = Driver::Reply;
  using ErrorKind = Driver::ErrorKind;
  driver.addCommand({"screenshot", "screenshot FILE", "write a PNG of the frame (needs a renderer)",
                     [hidden](const Driver::Args& args, const std::string&) {
    if (args.size() != 1) return Reply::usage("one file name");
    const Driver::Json name = Driver::literal(args[0]);
    const std::string file = name.is_string() ? name.get<std::string>() : args[0];
    SceneRenderer* renderer = SceneRenderer::active();
    if (!renderer) {
      if (!Device::headless() || !renderingAsked()) {
        return Reply::error(ErrorKind::Failed,
            "screenshot needs a window: run without --headless, or set BUSDRIVE_RENDER=1 with a display "
            "(e.g. under xvfb-run)");
      }
      if (!hidden->isOpen()) {
        WindowOptions o;
        o.hidden = true;
        o.vsync = false;
        if (!hidden->open(o)) {
          return Reply::error(ErrorKind::Failed, "screenshot needs a window, and none could open here (no display or no OpenGL 3.3)");
        }
      }
      picture_settings::apply(hidden->scene().renderer());
      hidden->scene().draw();  // the game as the last frame left it
      renderer = &hidden->scene();
    }
    if (!renderer->screenshot(file)) return Reply::error(ErrorKind::Failed, "screenshot could not write '" + Driver::excerpt(file) + "'");
    const Letterbox box = renderer->renderer().letterbox();
    return Reply::ok({{"screenshot", file}, {"width", box.windowWidth}, {"height", box.windowHeight}});
  }});
}

}  // namespace bd
