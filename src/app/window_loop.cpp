// SPDX-License-Identifier: Apache-2.0
// The frame loop in a window: the window and its renderer, the sound, the input, and the
// runtime's frames at the real frame time. F11 switches full screen; F12 saves a screenshot to
// the pictures folder; closing the window quits; losing focus or minimising sends the app to the
// background and back (which pauses a running level), and so does unplugging the gamepad; the
// game's rumble requests play on the gamepads. The window opens on the
// start-up scene (scene 0) once the build has its menu scenes, else on the first simple level;
// `--level N` starts a level directly. While a full-screen advert is up the game gets no input
// (advert_input.h).
#include "app/advert_input.h"
#include "app/app.h"
#include "app/app_pause.h"
#include "app/screenshot_folder.h"

#include "platform/core/scene.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <iostream>

#include "platform/audio/game/game_audio.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/device/device.h"
#include "platform/input/game/game_input.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_state.h"
#include "platform/input/rumble.h"
#include "level/focus_pause.h"
#include "menus/full_screen_setting.h"
#include "platform/render/scene/picture_settings.h"
#include "platform/render/scene/render_session.h"

namespace bd {

namespace {

// Milliseconds to rest each frame while the app is in the background (minimised or unfocused):
// nothing needs drawing quickly, and a minimised window may not wait for the display.
constexpr Uint32 kBackgroundRestMs = 30;
constexpr double kLoadSliceSeconds = 0.004;  // of building a level each frame, beside the frame itself

bool haveDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// Clears the hooks into this loop's parts when the loop ends, however it ends.
struct LoopHooks {
  explicit LoopHooks(App& app) : app(app) {}
  ~LoopHooks() {
    Runtime::get().onInput = nullptr;
    Runtime::get().onRender = nullptr;
    Rumble::device() = nullptr;
    app.advertInput = nullptr;
  }
  App& app;
};

// F12: the frame just drawn, into the pictures folder.
void saveScreenshot(RenderSession& session) {
  const std::filesystem::path file = nextScreenshotFile(picturesFolder(), Device::localTime());
  if (file.empty()) {
    log::warn("screenshot not saved: there is no pictures folder to write to");
    return;
  }
  if (session.scene().screenshot(file)) log::info("screenshot saved to " + file.string());
}

void applyResolution(Window& window, const Resolution& r) {
  if (r.fullScreen != window.fullscreen()) window.toggleFullscreen();
  if (!r.fullScreen && window.handle()) SDL_SetWindowSize(window.handle(), r.width, r.height);
}

void reportSize(RenderSession& session, InputState& input) {
  int w = 0, h = 0;
  session.window().size(w, h);
  input.setWindowSize(w, h);
  int pw = 0, ph = 0;
  session.window().drawableSize(pw, ph);
  Device::setCurrentResolution({pw, ph, session.window().fullscreen()});
}

}  // namespace

int App::runWindow() {
  if (!haveDisplay()) {
    std::cerr << "busdrive: there is no display to open a window on (run with --headless)\n";
    return 2;
  }
  const RendererOptions rendererOptions;
  for (const std::string& font : RenderSession::missingFonts(rendererOptions)) {
    std::cerr << "busdrive: the font " << font << " is missing, so the game's texts will not show "
              << "(install the fonts-dejavu-core package)\n";
    log::warn("font missing: " + font);
  }

  WindowOptions windowOptions;
  windowOptions.width = m_options.width;
  windowOptions.height = m_options.height;
  windowOptions.fullscreen = opensFullScreen(m_options);
  RenderSession session;
  if (!session.open(windowOptions, rendererOptions)) {
    std::cerr << "busdrive: the window could not open with OpenGL 3.3 on this display (the log says why)\n";
    return 2;
  }
  SceneRenderer::setActive(&session.scene());
  FullScreenSetting::windowOpenedInChosenMode();

  GameAudio audio;
  // Opening the sound device takes a while (a tenth of a second where there is none to find). The
  // start-up scene makes no sound, so on the way to the menus the device opens once its first
  // frame is on screen; a level started directly has its sound from the start.
  const int level = openingLevel(m_options);
  bool audioOpen = false;
  auto openAudio = [&] {
    if (audioOpen) return;
    audioOpen = true;
    audio.open();  // without a sound device the game plays silently; the device says so once
  };
  if (level >= 0) openAudio();
  audio.install();
  InputState input;
  InputDevices devices;
  devices.open();
  GameInput game;
  game.install();
  reportSize(session, input);

  // A level loads a few milliseconds a frame, so the loading screen keeps drawing its bar.
  SceneManager::get().setLoadSlice({kLoadSliceSeconds, 0});
  LoopHooks hooks(*this);
  Rumble::device() = [&devices](const Rumble::Request& r) { devices.rumble(r.strength, r.seconds); };
  Runtime& runtime = Runtime::get();
  float frameSeconds = 0;
  AdvertInput advert(game);
  runtime.onInput = [&] {
    advert.gameFrame();
    game.frame(input, frameSeconds);
  };
  runtime.onRender = [&] {
    picture_settings::apply(session.scene().renderer());
    session.scene().draw();
  };
  advertInput = [&] { advert.advertFrame(input); };

  int code = 0;
  if (level >= 0) {
    if (std::string off = playLevel(level, m_options.vehicle, [this] { frame(0.0f); }); !off.empty()) {
      std::cerr << "busdrive: level " << level << " did not start: " << off << "\n";
      code = 2;
    }
  }

  const bool shooting = !m_options.screenshot.empty();
  double running = 0;  // real seconds since the first frame
  FramePacer pacer;
  while (code == 0) {
    devices.poll(input, [&](const SDL_Event& e) { session.window().handleEvent(e); });
    if (input.quitRequested()) break;
    for (AppEvent e : input.appEvents()) {
      const bool background = e == AppEvent::Background;
      if (background) game.releaseAll();
      AppPause::get().setInBackground(background);
    }
    // A gamepad pulled out mid-drive leaves the bus without its driver: the level pauses.
    if (input.padLost()) focus_pause::pauseRunningLevel("gamepad");
    const bool screenshotKey = input.keyDown(Key::F12);
    if (auto request = Device::takeResolutionRequest()) applyResolution(session.window(), *request);
    if (session.followWindowSize()) reportSize(session, input);

    frameSeconds = static_cast<float>(pacer.tick());
    frame(frameSeconds);
    audio.update(frameSeconds);
    session.window().swap();
    openAudio();
    running += frameSeconds;
    if (screenshotKey) saveScreenshot(session);

    if (shooting && running >= m_options.screenshotAfter) {
      if (session.scene().screenshot(m_options.screenshot)) {
        std::cerr << "busdrive: wrote " << m_options.screenshot << "\n";
      } else {
        std::cerr << "busdrive: the screenshot could not be written to " << m_options.screenshot << "\n";
        code = 1;
      }
      break;
    }
    if (Device::quitRequested()) break;
    if (input.inBackground()) SDL_Delay(kBackgroundRestMs);
    pacer.wait();
  }

  game.uninstall();
  audio.uninstall();
  SceneRenderer::setActive(nullptr);
  return code;
}

}  // namespace bd
