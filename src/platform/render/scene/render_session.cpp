// SPDX-License-Identifier: Apache-2.0
#include "platform/render/scene/render_session.h"

#include <fstream>

namespace bd {

// Opens window, renderer and scene renderer in that order and closes them in reverse. The scene
// renderer is made last and decides isOpen(), so a half-finished open() never counts as open, and
// close() can also tidy up after a failed init.
RenderSession::~RenderSession() { close(); }

bool RenderSession::open(const WindowOptions& window, const RendererOptions& renderer) {
  if (isOpen()) return true;
  if (!m_window.create(window)) return false;
  int w = 0, h = 0;
  m_window.drawableSize(w, h);
  m_renderer = std::make_unique<Renderer>();
  if (!m_renderer->init(w, h, renderer)) {
    close();
    return false;
  }
  // The renderer already has the current size, so a resize noted during creation is dropped.
  m_window.takeResized();
  m_scene = std::make_unique<SceneRenderer>(*m_renderer);
  return true;
}

void RenderSession::close() {
  // Cleared first, so nobody reaches a destroyed scene renderer through active().
  if (m_scene && SceneRenderer::active() == m_scene.get()) SceneRenderer::setActive(nullptr);
  m_scene.reset();
  m_renderer.reset();
  m_window.destroy();
}

bool RenderSession::followWindowSize() {
  if (!isOpen() || !m_window.takeResized()) return false;
  int w = 0, h = 0;
  m_window.drawableSize(w, h);
  m_renderer->resize(w, h);
  return true;
}

std::vector<std::string> RenderSession::missingFonts(const RendererOptions& options) {
  std::vector<std::string> missing;
  for (const std::string& path : {options.regularFont, options.boldFont})
    if (!std::ifstream(path).good()) missing.push_back(path);
  return missing;
}

}  // namespace bd
