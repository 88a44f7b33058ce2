// The UI pass: rects, filled images and text batched by texture, drawn in the order given; a blur
// copies what has been drawn so far and reads it back blurred.
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/render/renderer_impl.h"

namespace bd {

namespace {

constexpr int kUiUnit = 1;
// Text textures not drawn for this many frames are freed.
constexpr std::uint64_t kTextKeepFrames = 300;

}  // namespace

void Renderer::Impl::addUiTriangles(const std::vector<glm::vec2>& unit, const UiImage& im, GLuint tex) {
  if (unit.empty()) return;
  const glm::vec2 origin(im.rect.x, im.rect.y), size(im.rect.width, im.rect.height);
  const glm::vec2 pivot = origin + im.pivot * size;
  const float a = glm::radians(im.rotation);
  const float c = std::cos(a), s = std::sin(a);
  const GLint first = static_cast<GLint>(uiVertices.size());
  for (const glm::vec2& n : unit) {
    const glm::vec2 p = origin + n * size - pivot;
    // y grows downwards, so a positive angle turns clockwise on screen.
    const glm::vec2 turned(p.x * c - p.y * s, p.x * s + p.y * c);
    const glm::vec2 uv(im.uv.x + n.x * im.uv.width, im.uv.y + (1.0f - n.y) * im.uv.height);
    uiVertices.push_back({pivot + turned, uv, im.color});
  }
  const auto count = static_cast<GLsizei>(unit.size());
  if (!uiBatches.empty() && !uiBatches.back().blur && uiBatches.back().texture == tex) {
    uiBatches.back().count += count;
  } else {
    uiBatches.push_back({tex, first, count, false, 0, glm::vec4(1)});
  }
}

void Renderer::drawUiRect(const UiImage& image) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame || image.rect.width <= 0 || image.rect.height <= 0) return;
  GLuint tex = r.texture(image.texture, GL_TEXTURE_2D);
  if (!tex) tex = r.texture(r.white, GL_TEXTURE_2D);
  r.addUiTriangles(buildFillTriangles(image.fill), image, tex);
}

void Renderer::drawUiRect(const ScreenRect& rect, const glm::vec4& color, TextureId texture, const Fill& fill) {
  UiImage image;
  image.rect = rect;
  image.color = color;
  image.texture = texture;
  image.fill = fill;
  drawUiRect(image);
}

void Renderer::drawUiBlur(const ScreenRect& rect, float distortion, const glm::vec4& color) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame || rect.width <= 0 || rect.height <= 0) return;
  UiImage image;
  image.rect = rect;
  const std::vector<glm::vec2> quad = buildFillTriangles({});
  const GLint first = static_cast<GLint>(r.uiVertices.size());
  // Texture 0 never joins a plain batch, so this opens a batch of its own, made a blur batch here.
  r.addUiTriangles(quad, image, 0);
  r.uiBatches.back() = {0, first, static_cast<GLsizei>(quad.size()), true, distortion, color};
}

glm::vec2 Renderer::measureText(std::string_view text, float fontSize, bool bold) {
  Impl& r = *m_impl;
  if (!r.fonts) return {0, 0};
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * r.box.scale)));
  return glm::vec2(r.fonts->measure(text, px, bold)) / r.box.scale;
}

void Renderer::drawUiText(std::string_view text, const ScreenRect& rect, float fontSize, const glm::vec4& color,
                          TextAlign align, bool bold) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame || text.empty() || fontSize <= 0 || !r.fonts) return;
  const float scale = r.box.scale;
  const int px = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  const int wrap = std::max(0, static_cast<int>(std::floor(rect.width * scale)));
  TextKey key{std::string(text), px, bold, wrap, horizontalPart(align)};
  auto it = r.texts.find(key);
  if (it == r.texts.end()) {
    const Picture img = r.fonts->render(text, px, bold, wrap, align);
    if (img.empty()) return;  // the font is missing (already reported)
    TextEntry e;
    e.texture = uploadTexture(img, {false, false, false});
    e.width = img.width;
    e.height = img.height;
    it = r.texts.emplace(std::move(key), e).first;
  }
  it->second.lastFrame = r.frameNumber;
  const glm::vec2 size = glm::vec2(it->second.width, it->second.height) / scale;
  glm::vec2 pos(rect.x, rect.y);
  const int h = horizontalPart(align), v = verticalPart(align);
  pos.x += (rect.width - size.x) * 0.5f * static_cast<float>(h);
  pos.y += (rect.height - size.y) * 0.5f * static_cast<float>(v);
  // Whole window pixels keep the glyphs sharp.
  const glm::vec2 window = glm::round(r.box.referenceToWindow(pos));
  pos = r.box.windowToReference(window);
  UiImage image;
  image.rect = {pos.x, pos.y, size.x, size.y};
  image.color = color;
  image.texture = it->second.texture;
  drawUiRect(image);
}

void Renderer::Impl::pruneTexts() {
  for (auto it = texts.begin(); it != texts.end();) {
    if (it->second.lastFrame + kTextKeepFrames < frameNumber) {
      const TextureId id = it->second.texture;
      if (id && id.value <= textures.size() && textures[id.value - 1].live) {
        glDeleteTextures(1, &textures[id.value - 1].id);
        textures[id.value - 1] = GpuTexture{};
      }
      it = texts.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Impl::renderUi() {
  if (uiBatches.empty()) return;
  viewport();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
               GL_STREAM_DRAW);
  const glm::vec2 reference(kReferenceWidth, kReferenceHeight);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kUiUnit));
  bool uiBound = false;
  for (const UiBatch& b : uiBatches) {
    if (b.count <= 0) continue;
    if (b.blur) {
      // Copy the frame so far at half size, then draw the rect reading it blurred.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, grabFbo);
      glDisable(GL_SCISSOR_TEST);
      glBlitFramebuffer(0, 0, width, height, 0, 0, grabWidth, grabHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      glEnable(GL_SCISSOR_TEST);
      viewport();
      CompiledShader& cs = shaders[static_cast<std::size_t>(blurIndex)];
      cs.program->use();
      cs.program->set("uReference", reference);
      cs.program->set("uGrab", kUiUnit);
      cs.program->set("uFrameTexel", glm::vec2(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)));
      cs.program->set("uScale", box.scale);
      cs.program->set("_Distortion", b.distortion);
      cs.program->set("_Color", b.blurColor);
      glBindTexture(GL_TEXTURE_2D, grabColor);
      uiBound = false;
    } else {
      if (!uiBound) {
        uiProgram.use();
        uiProgram.set("uReference", reference);
        uiProgram.set("uTex", kUiUnit);
        uiBound = true;
      }
      glBindTexture(GL_TEXTURE_2D, b.texture);
    }
    glDrawArrays(GL_TRIANGLES, b.first, b.count);
    countDraw(b.count / 3);
    ++building.uiDrawCalls;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace bd
