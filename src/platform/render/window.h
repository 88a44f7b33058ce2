#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), resizable, vsync on,
// F11 toggles full screen. Also the frame pacer that measures real frame time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef union SDL_Event SDL_Event;
struct SDL_Window;

namespace bd {

struct WindowOptions {
  std::string title = "Busdrive";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool hidden = false;  // for tests and benchmarks: draw without showing a window
};

// "1280x720" (or "1280X720") into width and height; false, leaving them alone, when malformed or
// outside 64..16384 pixels.
bool parseWindowSize(std::string_view text, int& width, int& height);
// Reads "--window WxH" or "--window=WxH" from a command line into `options`; other arguments are
// left for their owners. A malformed size keeps the default, with a log line.
void applyWindowArguments(const std::vector<std::string>& args, WindowOptions& options);

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // False, with a clear log line, when there is no display or no OpenGL 3.3 core context.
  bool create(const WindowOptions& options = {});
  void destroy();
  bool isOpen() const { return m_window != nullptr; }

  // Handles the window's own events (F11, resizes); true when it used the event.
  bool handleEvent(const SDL_Event& event);
  void toggleFullscreen();
  bool fullscreen() const { return m_fullscreen; }
  // Size in window units (for pointer positions) and in pixels of the frame buffer.
  void size(int& width, int& height) const;
  void drawableSize(int& width, int& height) const;
  // True once since the drawable size last changed (the renderer should resize).
  bool takeResized();
  void swap();
  SDL_Window* handle() const { return m_window; }

 private:
  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  bool m_fullscreen = false;
  bool m_resized = false;
  bool m_ownsVideo = false;
};

// Measures real time between frames and, when vsync is off, can hold frames to a rate.
class FramePacer {
 public:
  explicit FramePacer(double targetFps = 0);
  // Call once a frame; returns the real seconds since the previous call (0 on the first call,
  // at most 0.25 s so a stall does not leap the game ahead).
  double tick();
  // Sleeps out the rest of the frame when a target rate is set.
  void wait();
  double lastFrameSeconds() const { return m_last; }
  // Frames per second over roughly the last second.
  double averageFps() const;

 private:
  double now() const;
  double m_target;
  double m_previous = -1;
  double m_last = 0;
  double m_windowStart = -1;
  int m_windowFrames = 0;
  double m_fps = 0;
};

}  // namespace bd
