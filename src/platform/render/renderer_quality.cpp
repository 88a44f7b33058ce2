// SPDX-License-Identifier: Apache-2.0
// The quality level: the shadow map's size and taps, the 3-D view's own target (drawn at a scale,
// multisampled or filtered) and how it comes into the scene's frame.
#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/renderer_impl.h"

namespace bd {

namespace {

// Decides how the 3-D view is drawn and brings it into the scene's frame. setQuality first limits
// the wanted settings to what the GL offers, then rebuilds the shadow map and the view's own
// target as needed. That target exists only for a reduced scale or for anti-aliasing, and a zero
// viewFbo tells endFrame to draw straight into the scene's frame. Where it exists, endFrame calls
// presentView once the meshes and the sky are in it and before the UI is drawn.
constexpr int kMultisamples = 4;
// Applies to each side, so software GL shades 0.6 x 0.6 = 36 % of the pixels: a 1280x720 view is
// drawn at 768x432.
constexpr float kSoftwareScale = 0.6f;

// The 3-D view needs a target of its own (else it is drawn straight into the scene's frame).
bool ownTarget(const RenderQuality& q) { return q.scale < 0.999f || q.antiAliasing != AntiAliasing::None; }

}  // namespace

bool Renderer::softwareGl() const { return m_impl->software; }
int Renderer::multisamples() const { return m_impl->maxSamples; }

RenderQuality Renderer::automaticQuality() const {
  const Impl& r = *m_impl;
  if (r.software) return {false, kSoftwareScale, AntiAliasing::None};
  return {true, 1.0f, r.maxSamples > 1 ? AntiAliasing::Multisample : AntiAliasing::Filter};
}

const RenderQuality& Renderer::quality() const { return m_impl->quality; }

// The GL objects are rebuilt at once, so the context must be current. Before init only the
// settings are stored.
void Renderer::setQuality(const RenderQuality& wanted) {
  Impl& r = *m_impl;
  RenderQuality q = wanted;
  // A NaN would pass through the clamp and never compare equal to itself, so the test for an
  // unchanged quality below would fail at every call.
  q.scale = std::isfinite(q.scale) ? std::clamp(q.scale, 0.5f, 1.0f) : 1.0f;
  // Multisampling where the GL has none (or draws on the CPU, where it costs four times the
  // pixels) is the filter.
  if (q.antiAliasing == AntiAliasing::Multisample && (r.maxSamples <= 1 || r.software)) q.antiAliasing = AntiAliasing::Filter;
  // Compared after the limits are applied: asking again for multisampling where it became the
  // filter rebuilds nothing.
  if (q == r.quality) return;
  const RenderQuality was = r.quality;
  // Stored before the rebuild, because createViewTargets reads its scale and anti-aliasing from
  // here.
  r.quality = q;
  if (!r.ready) return;
  if (q.high != was.high) {
    r.destroyShadowMap();
    if (!r.createShadowMap(q.high ? r.options.shadowMapSize : r.options.shadowMapSize / 2))
      log::error("renderer could not make its shadow map");
  }
  r.destroyViewTargets();
  if (!r.createViewTargets()) log::error("renderer could not make the 3-D view's frame buffers");
}

// Expects the earlier targets to be destroyed already, since the GL names are overwritten. Returns
// true without making anything when the view needs no target. The size comes from the letterbox,
// so a change of the box calls for new targets.
bool Renderer::Impl::createViewTargets() {
  if (!ownTarget(quality)) return true;
  viewWidth = std::max(1, static_cast<int>(std::lround(box.viewWidth * quality.scale)));
  viewHeight = std::max(1, static_cast<int>(std::lround(box.viewHeight * quality.scale)));
  // 0 stands for plain, single-sampled storage. Later code tests for more than 1 to tell the two
  // kinds apart.
  viewSamples = quality.antiAliasing == AntiAliasing::Multisample ? std::min(kMultisamples, maxSamples) : 0;
  glGenFramebuffers(1, &viewFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
  if (viewSamples > 1) {
    glGenRenderbuffers(1, &viewColor);
    glBindRenderbuffer(GL_RENDERBUFFER, viewColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, viewSamples, GL_RGBA8, viewWidth, viewHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewColor);
  } else {
    glGenTextures(1, &viewColor);
    glBindTexture(GL_TEXTURE_2D, viewColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewWidth, viewHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is only one mipmap level, and GL's default minifying filter would need them all.
    // Clamping keeps lookups past the border from fetching the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewColor, 0);
  }
  // Depth needs the same sample count as the colour attachment, or the frame buffer is incomplete.
  glGenRenderbuffers(1, &viewDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
  if (viewSamples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, viewSamples, GL_DEPTH24_STENCIL8, viewWidth, viewHeight);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, viewWidth, viewHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, viewDepth);
  // Checked while viewFbo is still bound; the resolve frame buffer bound below gets a check of its
  // own.
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (viewSamples > 1) {
    // Samples are resolved at the view's size; a scale or the filter reads that.
    glGenTextures(1, &resolveColor);
    glBindTexture(GL_TEXTURE_2D, resolveColor);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, viewWidth, viewHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor, 0);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) destroyViewTargets();  // drawn straight into the scene's frame instead
  return ok;
}

// viewSamples tells whether viewColor names a renderbuffer or a texture, so it is reset only after
// the deletes. Zeroing the names makes a second call harmless.
void Renderer::Impl::destroyViewTargets() {
  if (viewFbo) glDeleteFramebuffers(1, &viewFbo);
  if (viewSamples > 1) {
    if (viewColor) glDeleteRenderbuffers(1, &viewColor);
  } else if (viewColor) {
    glDeleteTextures(1, &viewColor);
  }
  if (viewDepth) glDeleteRenderbuffers(1, &viewDepth);
  if (resolveFbo) glDeleteFramebuffers(1, &resolveFbo);
  if (resolveColor) glDeleteTextures(1, &resolveColor);
  viewFbo = viewColor = viewDepth = resolveFbo = resolveColor = 0;
  viewWidth = viewHeight = viewSamples = 0;
}

long Renderer::Impl::viewBytes() const {
  if (!viewFbo) return 0;
  const long pixels = static_cast<long>(viewWidth) * viewHeight;
  // Four bytes of colour and four of depth and stencil per sample, plus four a pixel for the
  // resolved copy. A 1280x720 view with four samples takes 921600 x 32 + 921600 x 4 = 33177600
  // bytes.
  return pixels * 8 * std::max(1, viewSamples) + (resolveColor ? pixels * 4 : 0);
}

void Renderer::Impl::presentView() {
  GLuint source = viewColor;
  GLuint sourceFbo = viewFbo;
  // A multisampled blit cannot scale, so the samples are first resolved at the same size and the
  // result is stretched below.
  if (viewSamples > 1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, viewWidth, viewHeight, 0, 0, viewWidth, viewHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    source = resolveColor;
    sourceFbo = resolveFbo;
  }
  const GLint x = static_cast<GLint>(std::lround(box.viewX));
  // The box measures y from the top and GL from the bottom, hence the subtraction.
  const GLint y = static_cast<GLint>(std::lround(static_cast<float>(height) - box.viewY - box.viewHeight));
  const GLint w = static_cast<GLint>(std::lround(box.viewWidth)), h = static_cast<GLint>(std::lround(box.viewHeight));
  if (quality.antiAliasing != AntiAliasing::Filter) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo);
    // Equal sizes give an exact copy; otherwise the stretch is smoothed.
    const GLenum filter = (viewWidth == w && viewHeight == h) ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, viewWidth, viewHeight, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, filter);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    return;
  }
  // The filter draws one triangle over the view's rectangle, with the state left by the 3-D passes
  // switched off so that no pixel of it is rejected or blended.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glViewport(x, y, w, h);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  filterProgram.use();
  filterProgram.set("uSource", 0);
  filterProgram.set("uTexel", glm::vec2(1.0f / static_cast<float>(viewWidth), 1.0f / static_cast<float>(viewHeight)));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  // The core profile refuses to draw without a vertex array, even when no attributes are read.
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  countDraw(1);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace bd
