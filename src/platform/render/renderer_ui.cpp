// SPDX-License-Identifier: Apache-2.0
// The UI pass: rects, filled images and text batched by texture, drawn in the order given; a blur
// copies what has been drawn so far and reads it back blurred. Texts and plain rects all read the
// UI page, so runs of them share one draw.
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/render/renderer_impl.h"

namespace bd {

namespace {

// Queues UI quads while a frame is built and draws them in one go. The draw calls append to
// uiVertices and uiBatches; renderUi() uploads the vertices once and walks the batches in order.
// Each text is rendered once per key and kept in `texts`, its pixels in the shared page or, when
// the page refuses them, in a texture of its own. Queued vertices hold page coordinates, so
// restartUiPage() must not run between queueing and renderUi().
constexpr int kUiUnit = 1;
// Text textures not drawn for this many frames are freed.
constexpr std::uint64_t kTextKeepFrames = 300;

constexpr int kWhiteCorner = 4;  // texels a side

}  // namespace

bool Renderer::Impl::createUiPage() {
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kUiPageSize) * kUiPageSize, 0);
  glGenTextures(1, &uiPage);
  glBindTexture(GL_TEXTURE_2D, uiPage);
  // Rows are one byte per texel with no padding; under GL's default alignment of 4, a 13-texel row
  // would be read as 16 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kUiPageSize, kUiPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // White glyphs: the one channel held is their alpha.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  restartUiPage();
  return uiPage != 0;
}

// Drops the texts whose pixels live in the page, since their coordinates mean nothing once the
// packer starts over; texts with their own texture stay. Old pixels are not cleared, because
// putInUiPage() overwrites the whole box it is given.
void Renderer::Impl::restartUiPage() {
  std::erase_if(texts, [](const auto& entry) { return !entry.second.texture; });
  uiPagePacker.reset();
  uiPageFull = false;
  // Placed straight after the reset, while nothing else takes up the page: the result is used
  // without a check.
  const auto corner = uiPagePacker.place(kWhiteCorner, kWhiteCorner);
  const std::vector<std::uint8_t> white(kWhiteCorner * kWhiteCorner, 255);
  glBindTexture(GL_TEXTURE_2D, uiPage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, corner->x, corner->y, kWhiteCorner, kWhiteCorner, GL_RED, GL_UNSIGNED_BYTE,
                  white.data());
  // Its middle: every sample there is white, whatever the filter.
  const float page = static_cast<float>(kUiPageSize);
  // Width and height are 0, so every corner of a plain quad maps to this one point.
  uiWhite = {(static_cast<float>(corner->x) + kWhiteCorner * 0.5f) / page,
             (static_cast<float>(corner->y) + kWhiteCorner * 0.5f) / page, 0, 0};
}

// Copies the alpha of a rendered text into the page and sets `uv` to its place. Returns false,
// leaving `uv` alone, when there is no room; after one miss every later call fails at once until
// restartUiPage().
bool Renderer::Impl::putInUiPage(const Picture& text, ScreenRect& uv) {
  if (uiPageFull) return false;
  // One empty texel on each side keeps linear filtering from picking up a neighbour's glyphs.
  const int w = text.width + 2, h = text.height + 2;
  const auto spot = uiPagePacker.place(w, h);
  if (!spot) {
    uiPageFull = true;
    return false;
  }
  // Rows arrive top first; the page's rows count from its bottom.
  std::vector<std::uint8_t> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < text.height; ++y) {
    // With a height of 10 the box has 12 rows: input row 0 goes to row 10 and row 9 to row 1,
    // leaving rows 0 and 11 empty. The final + 1 skips the left border.
    std::uint8_t* out = alpha.data() + static_cast<std::size_t>(text.height - y) * static_cast<std::size_t>(w) + 1;
    const std::uint8_t* in = text.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(text.width) * 4;
    for (int x = 0; x < text.width; ++x) out[x] = in[x * 4 + 3];
  }
  glBindTexture(GL_TEXTURE_2D, uiPage);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, spot->x, spot->y, w, h, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  const float page = static_cast<float>(kUiPageSize);
  uv = {static_cast<float>(spot->x + 1) / page, static_cast<float>(spot->y + 1) / page,
        static_cast<float>(text.width) / page, static_cast<float>(text.height) / page};
  return true;
}

// Maps points in 0..1 onto the image's rect, turns them about its pivot and appends them as
// triangles.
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
    // Unit y runs down the screen while v runs up the texture, so the top edge (n.y = 0) takes the
    // highest v.
    const glm::vec2 uv(im.uv.x + n.x * im.uv.width, im.uv.y + (1.0f - n.y) * im.uv.height);
    uiVertices.push_back({pivot + turned, uv, im.color});
  }
  const auto count = static_cast<GLsizei>(unit.size());
  // Only the last batch may grow: that keeps the draw order and each batch's vertices in one
  // unbroken run. Textures A, B, A therefore give three batches.
  if (!uiBatches.empty() && !uiBatches.back().blur && uiBatches.back().texture == tex) {
    uiBatches.back().count += count;
  } else {
    uiBatches.push_back({tex, first, count, false, 0, glm::vec4(1)});
  }
}

void Renderer::drawUiRect(const UiImage& image) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame || image.rect.width <= 0 || image.rect.height <= 0) return;
  // Gives 0 when there is no usable texture; the rect is then drawn in its plain colour from the
  // page's white corner.
  const GLuint tex = r.texture(image.texture, GL_TEXTURE_2D);
  if (tex) {
    r.addUiTriangles(buildFillTriangles(image.fill), image, tex);
    return;
  }
  UiImage plain = image;
  plain.uv = r.uiWhite;
  r.addUiTriangles(buildFillTriangles(image.fill), plain, r.uiPage);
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
  // The quad's vertices are already queued; colour and distortion travel in the batch because the
  // blur shader takes them as uniforms.
  r.uiBatches.back() = {0, first, static_cast<GLsizei>(quad.size()), true, distortion, color};
}

glm::vec2 Renderer::measureText(std::string_view text, float fontSize, bool bold) {
  Impl& r = *m_impl;
  if (!r.fonts) return {0, 0};
  // Measured at the same whole pixel size drawUiText() renders with, then scaled back: at scale
  // 1.5, size 28 is measured at 42 pixels and a width of 210 pixels returns as 140 units.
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
  // Horizontal alignment is part of the key, but colour and vertical alignment are not, so texts
  // differing only in those share one entry.
  TextKey key{std::string(text), px, bold, wrap, horizontalPart(align)};
  auto it = r.texts.find(key);
  if (it == r.texts.end()) {
    const Picture img = r.fonts->render(text, px, bold, wrap, align);
    if (img.empty()) return;  // the font is missing (already reported)
    TextEntry e;
    if (!r.putInUiPage(img, e.uv)) {
      // Too big for the page, or the page is full for this frame: a texture of its own.
      e.texture = uploadTexture(img, {false, false, false});
      e.uv = {0, 0, 1, 1};
    }
    e.width = img.width;
    e.height = img.height;
    it = r.texts.emplace(std::move(key), e).first;
  }
  // Refreshed on every draw, or pruneTexts() would drop a text still on screen.
  it->second.lastFrame = r.frameNumber;
  const glm::vec2 size = glm::vec2(it->second.width, it->second.height) / scale;
  glm::vec2 pos(rect.x, rect.y);
  const int h = horizontalPart(align), v = verticalPart(align);
  // Parts 0, 1 and 2 mean near edge, centre and far edge: a text 140 wide in a rect of 200 moves
  // by 0, 30 or 60. A text larger than its rect gets a negative shift and, when centred, sticks
  // out equally on both sides.
  pos.x += (rect.width - size.x) * 0.5f * static_cast<float>(h);
  pos.y += (rect.height - size.y) * 0.5f * static_cast<float>(v);
  // Whole window pixels keep the glyphs sharp.
  const glm::vec2 window = glm::round(r.box.referenceToWindow(pos));
  pos = r.box.windowToReference(window);
  UiImage image;
  image.rect = {pos.x, pos.y, size.x, size.y};
  image.color = color;
  image.uv = it->second.uv;
  const GLuint tex = it->second.texture ? r.texture(it->second.texture, GL_TEXTURE_2D) : r.uiPage;
  r.addUiTriangles(buildFillTriangles({}), image, tex);
}

void Renderer::Impl::pruneTexts() {
  for (auto it = texts.begin(); it != texts.end();) {
    // A text last drawn in frame 100 survives frame 400 and goes in frame 401.
    if (it->second.lastFrame + kTextKeepFrames < frameNumber) {
      const TextureId id = it->second.texture;
      if (id && id.value <= textures.size() && textures[id.value - 1].live) {
        glDeleteTextures(1, &textures[id.value - 1].id);
        // The slot is emptied, not removed, because ids are positions in `textures` plus one and
        // the later ones must stay valid.
        textures[id.value - 1] = GpuTexture{};
      }
      // For a text in the page this frees only the entry; its room comes back with
      // restartUiPage().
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
  // Alpha has its own factors so the target's coverage adds up: 0.5 over an opaque 1 stays 1,
  // where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices.size() * sizeof(UiVertex)), uiVertices.data(),
               GL_STREAM_DRAW);
  const glm::vec2 reference(kReferenceWidth, kReferenceHeight);
  // This unit stays active through the loop, so each glBindTexture below lands where the samplers
  // read.
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kUiUnit));
  bool uiBound = false;
  for (const UiBatch& b : uiBatches) {
    if (b.count <= 0) continue;
    if (b.blur) {
      // Copy the frame so far at half size, then draw the rect reading it blurred.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, grabFbo);
      // A blit is clipped by the scissor box, which would leave part of the copy stale.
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
      // The blur shader has replaced uiProgram, so the next plain batch must bind it again.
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
  // Depth clears obey this mask, so leaving it off would keep old depth in later frames.
  glDepthMask(GL_TRUE);
}

}  // namespace bd
