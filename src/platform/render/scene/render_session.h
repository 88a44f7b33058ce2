#pragma once
// SPDX-License-Identifier: Apache-2.0
// A window with its renderer and scene renderer, made and torn down in the right order (the GL
// objects go while the window's context still exists). The window loop uses one; a headless run
// that is asked for a screenshot opens a hidden one.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.h"
#include "platform/render/scene/scene_renderer.h"
#include "platform/render/window.h"

namespace bd {

class RenderSession {
 public:
  RenderSession() = default;
  ~RenderSession();
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

  // False, with a log line, when there is no display, no GL 3.3 context or the renderer fails.
  bool open(const WindowOptions& window, const RendererOptions& renderer = {});
  void close();
  bool isOpen() const { return m_scene != nullptr; }

  // Follows the window's drawable size after a resize; true when it changed.
  bool followWindowSize();

  Window& window() { return m_window; }
  Renderer& renderer() { return *m_renderer; }
  SceneRenderer& scene() { return *m_scene; }

  // The font files of `options` that cannot be read (texts would not show).
  static std::vector<std::string> missingFonts(const RendererOptions& options = {});

 private:
  Window m_window;
  std::unique_ptr<Renderer> m_renderer;
  std::unique_ptr<SceneRenderer> m_scene;
};

}  // namespace bd
