// SPDX-License-Identifier: Apache-2.0
#include "platform/render/window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <thread>

#include "platform/core/log.h"

namespace bd {

// Reads a window size from the command line, opens an SDL window with an OpenGL 3.3 core context,
// and times frames. Until create() succeeds, the size, swap and full screen calls have no window
// to act on. Resize events and full screen switches raise one flag, which takeResized() hands over
// and clears. The pacer runs on its own clock: tick() marks a frame, and wait() holds until one
// frame period after that mark.
bool parseWindowSize(std::string_view text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  const auto a = text.substr(0, x), b = text.substr(x + 1);
  const auto ra = std::from_chars(a.data(), a.data() + a.size(), w);
  const auto rb = std::from_chars(b.data(), b.data() + b.size(), h);
  // from_chars stops without an error at the first character it cannot use, so the end pointers
  // count too: "1280x720p" yields 720 but stops before the p.
  if (a.empty() || b.empty() || ra.ec != std::errc() || rb.ec != std::errc() || ra.ptr != a.data() + a.size() ||
      rb.ptr != b.data() + b.size()) {
    return false;
  }
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

void applyWindowArguments(const std::vector<std::string>& args, WindowOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view value;
    // ++i also steps over the size, so it is not read as an argument itself. A "--window" with
    // nothing after it matches neither form and is passed over.
    if (args[i] == "--window" && i + 1 < args.size()) value = args[++i];
    else if (args[i].rfind("--window=", 0) == 0) value = std::string_view(args[i]).substr(9);
    else continue;
    if (!parseWindowSize(value, options.width, options.height)) {
      log::warn("window size \"" + std::string(value) + "\" is not WIDTHxHEIGHT; keeping " +
                std::to_string(options.width) + "x" + std::to_string(options.height));
    }
  }
}

Window::~Window() { destroy(); }

bool Window::create(const WindowOptions& options) {
  if (m_window) return true;
  // Video is started here only if it was not running, and only then does destroy() shut it down.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      log::error(std::string("no display: the window cannot open (") + SDL_GetError() + ")");
      return false;
    }
    m_ownsVideo = true;
  }
  // These must be set before the window is created, because SDL chooses its pixel format from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Options can be filled in without parseWindowSize(), so the lower limit is applied here as
  // well.
  m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(options.width, 64), std::max(options.height, 64), flags);
  if (!m_window) {
    log::error(std::string("the window cannot open: ") + SDL_GetError());
    // destroy() copes with a half-made window, so every failure after this point can use it too.
    destroy();
    return false;
  }
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) {
    log::error(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    destroy();
    return false;
  }
  SDL_GL_MakeCurrent(m_window, m_context);
  // epoxy asks the current context for its version, so this must come after SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    log::error("the display's OpenGL is older than 3.3; the window is closed");
    destroy();
    return false;
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  m_fullscreen = options.fullscreen;
  // Raised at once so that the first takeResized() makes the caller pick up the starting size.
  m_resized = true;
  log::info(std::string("window open, OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
            " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return true;
}

void Window::destroy() {
  // The context goes before its window. Clearing both pointers and the flag lets the destructor
  // run after an explicit destroy() without releasing anything twice.
  if (m_context) SDL_GL_DeleteContext(m_context);
  if (m_window) SDL_DestroyWindow(m_window);
  m_context = nullptr;
  m_window = nullptr;
  if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_ownsVideo = false;
}

bool Window::handleEvent(const SDL_Event& e) {
  if (!m_window) return false;
  // A held key sends repeats; taking them would flip the window back and forth.
  if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
    toggleFullscreen();
    return true;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(m_window) &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
    m_resized = true;
    return true;
  }
  return false;
}

void Window::toggleFullscreen() {
  if (!m_window) return;
  m_fullscreen = !m_fullscreen;
  if (SDL_SetWindowFullscreen(m_window, m_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warn(std::string("full screen could not be switched: ") + SDL_GetError());
    // The flag was flipped before the call, so a failure flips it back to match the window.
    m_fullscreen = !m_fullscreen;
  }
  m_resized = true;
}

void Window::size(int& width, int& height) const {
  width = height = 0;
  if (m_window) SDL_GetWindowSize(m_window, &width, &height);
}

void Window::drawableSize(int& width, int& height) const {
  width = height = 0;
  if (m_window) SDL_GL_GetDrawableSize(m_window, &width, &height);
}

bool Window::takeResized() {
  const bool r = m_resized;
  m_resized = false;
  return r;
}

void Window::swap() {
  if (m_window) SDL_GL_SwapWindow(m_window);
}

FramePacer::FramePacer(double targetFps) : m_target(targetFps) {}

double FramePacer::now() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

double FramePacer::tick() {
  const double t = now();
  // A negative m_previous means no tick has happened yet.
  m_last = m_previous < 0 ? 0.0 : std::min(t - m_previous, 0.25);
  m_previous = t;
  if (m_windowStart < 0) m_windowStart = t;
  ++m_windowFrames;
  if (t - m_windowStart >= 1.0) {
    m_fps = m_windowFrames / (t - m_windowStart);
    m_windowStart = t;
    m_windowFrames = 0;
  }
  return m_last;
}

void FramePacer::wait() {
  if (m_target <= 0 || m_previous < 0) return;
  const double end = m_previous + 1.0 / m_target;
  double t = now();
  while (t < end) {
    // A sleep may overrun, so it aims 1 ms short (5 ms left sleeps 4) and the loop polls the clock
    // for the rest.
    if (end - t > 0.002) std::this_thread::sleep_for(std::chrono::duration<double>(end - t - 0.001));
    t = now();
  }
}

double FramePacer::averageFps() const {
  if (m_fps > 0) return m_fps;
  const double span = m_previous - m_windowStart;
  // Until the first full second there is no stored rate. n ticks span n - 1 frames: 4 ticks over
  // 0.05 s give 3 / 0.05 = 60.
  return span > 0 ? (m_windowFrames - 1) / span : 0.0;
}

}  // namespace bd
