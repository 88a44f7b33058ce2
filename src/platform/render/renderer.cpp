// SPDX-License-Identifier: Apache-2.0
// Renderer set-up, resources and read-back.
#include <SDL2/SDL_video.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstring>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/log.h"
#include "platform/render/renderer_impl.h"

namespace bd {

// Owns the GPU side of drawing: it compiles the looks, makes the frame buffers and the shadow map,
// keeps meshes and textures in slot tables and reads the scene back as a picture. All state sits
// in Impl, and init has to succeed with a GL context current before uploads and read-back give
// anything but empty results. Uploads hand out numbered ids, which Impl's look-ups turn back into
// GL objects. A resize replaces only the targets that depend on the frame size; meshes, textures
// and the shadow map stay.
Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}

// The GL deletes go to the current context, so the renderer has to be destroyed before its context
// is.
Renderer::~Renderer() {
  Impl& r = *m_impl;
  if (!r.ready) return;
  // Ids are slot index plus one; slots already released are skipped by the release call itself.
  for (std::size_t i = 0; i < r.meshes.size(); ++i) releaseMesh(MeshId{static_cast<std::uint32_t>(i + 1)});
  for (std::size_t i = 0; i < r.textures.size(); ++i) releaseTexture(TextureId{static_cast<std::uint32_t>(i + 1)});
  r.destroyTargets();
  r.destroyShadowMap();
  glDeleteVertexArrays(1, &r.emptyVao);
  glDeleteVertexArrays(1, &r.uiVao);
  glDeleteBuffers(1, &r.uiVbo);
  glDeleteBuffers(1, &r.instanceVbo);
  glDeleteTextures(1, &r.uiPage);
  r.shaders.clear();
}

bool Renderer::ready() const { return m_impl->ready; }

// A second call after success returns true and ignores its arguments; later size changes go
// through resize.
bool Renderer::init(int width, int height, const RendererOptions& options) {
  Impl& r = *m_impl;
  if (r.ready) return true;
  // The version is major * 10 + minor, so 33 means 3.3. The context is tested first because the
  // version query needs one.
  if (SDL_GL_GetCurrentContext() == nullptr || epoxy_gl_version() < 33) {
    log::error("renderer needs an OpenGL 3.3 context; none is current");
    return false;
  }
  r.options = options;
  // Out-of-range sizes are pulled in rather than refused: 100 becomes 256.
  r.options.shadowMapSize = std::clamp(options.shadowMapSize, 256, 8192);
  r.width = std::max(width, 1);
  r.height = std::max(height, 1);
  r.box = computeLetterbox(r.width, r.height);

  // Named looks, then the fallback and the internal passes.
  for (const ShaderSource& src : namedShaders()) {
    CompiledShader cs;
    // Only a pointer is kept, so the list of sources has to outlive the renderer.
    cs.source = &src;
    cs.program = std::make_unique<GlProgram>();
    if (!cs.program->build(src.name, src.vertex, src.fragment)) return false;
    // Taken before the push, so the size is the index the new entry is about to get.
    r.shaderIndex[src.name] = static_cast<int>(r.shaders.size());
    r.shaders.push_back(std::move(cs));
  }
  {
    CompiledShader cs;
    cs.source = &fallbackShader();
    cs.program = std::make_unique<GlProgram>();
    if (!cs.program->build(cs.source->name, cs.source->vertex, cs.source->fragment)) return false;
    // The fallback is kept out of shaderIndex: hasShader does not report it, and resolveShader
    // reaches it through this index.
    r.fallbackIndex = static_cast<int>(r.shaders.size());
    r.shaders.push_back(std::move(cs));
  }
  for (auto& cs : r.shaders) {
    // Locations are stored in the order of the source's own lists, so entry i of one belongs to
    // entry i of the other. A keyword FOG would be the uniform KWFOG.
    for (const auto& p : cs.source->properties) cs.propertyLocations.push_back(cs.program->location(p.name));
    for (const auto& k : cs.source->keywords) cs.keywordLocations.push_back(cs.program->location("KW" + k));
  }
  // "UI/MenuBlur" has to stay among the named looks: operator[] on a missing name would insert it
  // with index 0, the first look.
  r.blurIndex = r.shaderIndex["UI/MenuBlur"];
  if (!r.shadowProgram.build("shadow pass", shadowVertexSource(), shadowFragmentSource()) ||
      !r.uiProgram.build("UI", uiVertexSource(), uiFragmentSource())) {
    return false;
  }

  glGenVertexArrays(1, &r.emptyVao);
  glGenVertexArrays(1, &r.uiVao);
  glGenBuffers(1, &r.uiVbo);
  glGenBuffers(1, &r.instanceVbo);
  // The vertex array records the buffer bound at each pointer call, so both are bound before the
  // layout is described. The vertices themselves are not filled in here.
  glBindVertexArray(r.uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  const char* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string glName = gl ? gl : "";
  // These are the names of Mesa's rasterisers that run on the CPU.
  r.software = glName.find("llvmpipe") != std::string::npos || glName.find("softpipe") != std::string::npos ||
               glName.find("swrast") != std::string::npos;
  glGetIntegerv(GL_MAX_SAMPLES, &r.maxSamples);
  if (!r.filterProgram.build("edge filter", filterVertexSource(), filterFragmentSource())) return false;
  r.quality = automaticQuality();
  // Below high quality the map has half the side and a quarter of the texels: 2048 becomes 1024.
  const bool shadowOk = r.createShadowMap(r.quality.high ? r.options.shadowMapSize : r.options.shadowMapSize / 2);
  if (!shadowOk || !r.createTargets() || !r.createUiPage()) {
    log::error("renderer could not create its frame buffers");
    return false;
  }

  // Has to be set before the uploads below, which return an empty id while the renderer is not
  // ready.
  r.ready = true;
  const std::uint8_t whitePx[4] = {255, 255, 255, 255}, blackPx[4] = {0, 0, 0, 255};
  const std::uint8_t greyPx[4] = {128, 128, 128, 255};
  // One-texel textures kept in the ordinary slot table, so the destructor's loop frees them with
  // the rest.
  r.white = uploadTexture(1, 1, whitePx, {true, false, true});
  r.black = uploadTexture(1, 1, blackPx, {true, false, true});
  r.greyCube = uploadCubemap(1, {greyPx, greyPx, greyPx, greyPx, greyPx, greyPx});
  r.fonts = std::make_unique<FontCache>(options.regularFont, options.boldFont);
  return true;
}

// Returns whether the frame buffer is complete; a false result makes init fail.
bool Renderer::Impl::createShadowMap(int s) {
  // The shadow map: depth only, compared in the shader, "lit" outside its square.
  shadowSize = s;
  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  // 16 bits of depth resolve millimetres over the light's reach in half the memory
  // (software GL keeps 24-bit depth in four bytes).
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
  // With comparison switched on, linear filtering usually blends the results of neighbouring
  // comparisons, which softens the shadow's edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // A border depth of 1 is the farthest possible, so a comparison outside the map passes and the
  // surface counts as lit.
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  // A sample is lit when its depth is no greater than the stored one: against 0.5, 0.4 passes and
  // 0.6 is in shadow.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // There is no colour attachment, and GL 3.3 calls a frame buffer incomplete if its draw or read
  // buffer names a missing one.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

// Clears the names after deleting, so a repeated call does nothing.
void Renderer::Impl::destroyShadowMap() {
  if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
  if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  shadowFbo = shadowTexture = 0;
}

// Reads width and height from Impl, so they have to be set first. It overwrites the stored GL
// names, so existing targets have to be destroyed before it is called again.
bool Renderer::Impl::createTargets() {
  glGenTextures(1, &sceneColor);
  glBindTexture(GL_TEXTURE_2D, sceneColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glGenRenderbuffers(1, &sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &sceneFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

  // The blur reads a half-size copy: cheaper, and the linear filter already softens it.
  grabWidth = std::max(width / 2, 1);
  grabHeight = std::max(height / 2, 1);
  glGenTextures(1, &grabColor);
  glBindTexture(GL_TEXTURE_2D, grabColor);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, grabWidth, grabHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &grabFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, grabFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, grabColor, 0);
  ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // New texture storage has undefined contents; clearing it means a read before the first drawing
  // gives black.
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // createViewTargets stands first so that it runs even when an earlier check failed; the other
  // order would skip it.
  return createViewTargets() && ok;
}

// Needs no checks for unset names, since GL ignores 0 in its delete calls. The stored sizes are
// left as they are.
void Renderer::Impl::destroyTargets() {
  glDeleteFramebuffers(1, &sceneFbo);
  glDeleteTextures(1, &sceneColor);
  glDeleteRenderbuffers(1, &sceneDepth);
  glDeleteFramebuffers(1, &grabFbo);
  glDeleteTextures(1, &grabColor);
  sceneFbo = sceneColor = sceneDepth = grabFbo = grabColor = 0;
  destroyViewTargets();
}

// Does nothing before init or when the size is unchanged, so it can be called every frame without
// remaking the targets.
void Renderer::resize(int width, int height) {
  Impl& r = *m_impl;
  // Clamped before the comparison, so a window reported as 0x0 is treated as 1x1 and repeated
  // reports of it cost nothing.
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!r.ready || (width == r.width && height == r.height)) return;
  // The order matters: the old targets go while their names are still known, and the new size is
  // stored before createTargets reads it.
  r.destroyTargets();
  r.width = width;
  r.height = height;
  r.box = computeLetterbox(width, height);
  if (!r.createTargets()) log::error("renderer could not resize its frame buffers");
}

Letterbox Renderer::letterbox() const { return m_impl->box; }

// Copies the data to the GPU, so the caller may drop its MeshData afterwards. An empty id means
// the mesh was not uploaded.
MeshId Renderer::uploadMesh(const MeshData& data) {
  Impl& r = *m_impl;
  if (!r.ready) return {};
  if (!data.valid() || data.indices.empty()) {
    log::warn("mesh with no triangles or mismatched data not uploaded");
    return {};
  }
  GpuMesh m;
  m.live = true;
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  // Eight floats a vertex plus four bytes an index: 24 vertices and 36 indices make 768 + 144 =
  // 912 bytes. memory() sums this figure.
  m.bytes = static_cast<long>(data.positions.size() * 8 * sizeof(float) + data.indices.size() * sizeof(std::uint32_t));
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (const auto& p : data.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The bounding sphere sits at the middle of the bounding box and reaches the farthest vertex. A
  // cube from -1 to 1 gives centre 0 and radius about 1.73.
  m.centre = (lo + hi) * 0.5f;
  for (const auto& p : data.positions) m.radius = std::max(m.radius, glm::length(p - m.centre));
  std::vector<float> interleaved;
  interleaved.reserve(data.positions.size() * 8);
  // Normals and texture coordinates are read at the position's index, so all three lists have to
  // be of equal length.
  for (std::size_t i = 0; i < data.positions.size(); ++i) {
    const auto& p = data.positions[i];
    const auto& n = data.normals[i];
    const auto& t = data.uvs[i];
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
  }
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  // The index buffer binding belongs to the vertex array, so it is made while that array is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  // One model and one normal matrix an instance, pointed at the instance buffer with each batch.
  for (GLuint a = kInstanceModelAttribute; a < kInstanceNormalAttribute + 3; ++a) {
    // A matrix takes one attribute slot per column, hence the loop's end three past the first
    // normal slot. A divisor of 1 steps the value once per instance instead of once per vertex.
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  // Released slots are used again before the table grows, so a released id may later name a
  // different mesh; holders have to drop it on release.
  for (std::size_t i = 0; i < r.meshes.size(); ++i) {
    if (!r.meshes[i].live) {
      r.meshes[i] = m;
      return MeshId{static_cast<std::uint32_t>(i + 1)};
    }
  }
  r.meshes.push_back(m);
  return MeshId{static_cast<std::uint32_t>(r.meshes.size())};
}

// Empty, unknown and already released ids are ignored. The slot is reset, not erased, because
// erasing would shift every later mesh to another id.
void Renderer::releaseMesh(MeshId id) {
  Impl& r = *m_impl;
  if (!id || id.value > r.meshes.size() || !r.meshes[id.value - 1].live) return;
  GpuMesh& m = r.meshes[id.value - 1];
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  m = GpuMesh{};
}

// The pointer leads into a vector that uploadMesh may grow, so it must not be kept across an
// upload.
const GpuMesh* Renderer::Impl::mesh(MeshId id) const {
  if (!id || id.value > meshes.size() || !meshes[id.value - 1].live) return nullptr;
  return &meshes[id.value - 1];
}

namespace {

// Files a GL texture under the first free slot. Flat textures and cubemaps share this table, told
// apart by their target.
TextureId storeTexture(Renderer::Impl& r, GLuint glId, GLenum target, long bytes) {
  GpuTexture t{glId, target, true, bytes};
  for (std::size_t i = 0; i < r.textures.size(); ++i) {
    if (!r.textures[i].live) {
      r.textures[i] = t;
      return TextureId{static_cast<std::uint32_t>(i + 1)};
    }
  }
  r.textures.push_back(t);
  return TextureId{static_cast<std::uint32_t>(r.textures.size())};
}

}  // namespace

TextureId Renderer::uploadTexture(int width, int height, const std::uint8_t* rgba, const TextureOptions& o) {
  Impl& r = *m_impl;
  if (!r.ready || width <= 0 || height <= 0 || !rgba) return {};
  // Rows arrive top first; the GPU's first row is the bottom of the picture.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // With three rows, row 0 lands in row 2 and row 1 stays where it is.
    std::memcpy(flipped.data() + row * static_cast<std::size_t>(height - 1 - y), rgba + row * static_cast<std::size_t>(y), row);
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.nearest ? GL_NEAREST : GL_LINEAR);
  // A smaller-copy filter is chosen only when those copies exist; otherwise GL would treat the
  // texture as incomplete.
  if (o.mipmaps) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, o.nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, o.nearest ? GL_NEAREST : GL_LINEAR);
  }
  const long bytes = static_cast<long>(row) * height;
  // A full chain of smaller copies adds about a third: 256x256 counts as 349525 bytes instead of
  // 262144.
  return storeTexture(r, id, GL_TEXTURE_2D, o.mipmaps ? bytes * 4 / 3 : bytes);
}

TextureId Renderer::uploadTexture(const Picture& image, const TextureOptions& o) {
  if (image.empty()) return {};
  return uploadTexture(image.width, image.height, image.rgba.data(), o);
}

// Faces come in GL's order: +X, -X, +Y, -Y, +Z, -Z. Unlike flat textures, their rows are uploaded
// as given, without flipping.
CubemapId Renderer::uploadCubemap(int size, const std::array<const std::uint8_t*, 6>& faces) {
  Impl& r = *m_impl;
  if (!r.ready || size <= 0 || std::any_of(faces.begin(), faces.end(), [](auto* f) { return !f; })) return {};
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_CUBE_MAP, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (int f = 0; f < 6; ++f) {
    glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA8, size, size, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, faces[static_cast<std::size_t>(f)]);
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  // Filters across face edges so no seams show. This is a setting of the whole context and stays
  // on for every cubemap.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  return storeTexture(r, id, GL_TEXTURE_CUBE_MAP, 6L * size * size * 4);
}

// Every face has to be a square of the stated size, because the upload reads all six with that one
// size.
CubemapId Renderer::uploadCubemap(const CubemapPicture& c) {
  std::array<const std::uint8_t*, 6> faces{};
  for (std::size_t f = 0; f < 6; ++f) {
    if (c.faces[f].width != c.size || c.faces[f].height != c.size) return {};
    faces[f] = c.faces[f].rgba.data();
  }
  return uploadCubemap(c.size, faces);
}

// Frees cubemaps as well, since they live in the same table; as with meshes, the slot is kept for
// reuse.
void Renderer::releaseTexture(TextureId id) {
  Impl& r = *m_impl;
  if (!id || id.value > r.textures.size() || !r.textures[id.value - 1].live) return;
  glDeleteTextures(1, &r.textures[id.value - 1].id);
  r.textures[id.value - 1] = GpuTexture{};
}

// Returns 0 for an unknown or released id, and also when the target differs, so a cubemap is not
// handed out as a flat texture.
GLuint Renderer::Impl::texture(TextureId id, GLenum target) const {
  if (id && id.value <= textures.size()) {
    const GpuTexture& t = textures[id.value - 1];
    if (t.live && t.target == target) return t.id;
  }
  return 0;
}

// Answers from the table filled by init, so it finds no name before then.
bool Renderer::hasShader(std::string_view name) const {
  return m_impl->shaderIndex.count(std::string(name)) != 0;
}

// Reads the source list directly and so works before init too; the fallback is not included.
std::vector<std::string> Renderer::shaderNames() const {
  std::vector<std::string> names;
  for (const auto& s : namedShaders()) names.push_back(s.name);
  return names;
}

int Renderer::Impl::resolveShader(const std::string& name) {
  if (auto it = shaderIndex.find(name); it != shaderIndex.end()) return it->second;
  // The insertion succeeds only the first time, so a missing look drawn every frame is logged once
  // per name.
  if (warnedShaders.insert(name).second) {
    log::warn("shader not found: \"" + name + "\"; drawn magenta");
  }
  return fallbackIndex;
}

const RenderStats& Renderer::stats() const { return m_impl->stats; }

// Adds up sizes worked out from dimensions and formats; what the driver really sets aside may
// differ.
RenderMemory Renderer::memory() const {
  const Impl& r = *m_impl;
  RenderMemory m;
  for (const GpuTexture& t : r.textures)
    if (t.live) m.textureBytes += t.bytes;
  // Text pictures sit in the same table and were counted above, so their bytes move from one sum
  // to the other: 3 MB with 1 MB of text is reported as 2 and 1.
  for (const auto& [key, text] : r.texts) {
    if (!text.texture || text.texture.value > r.textures.size()) continue;
    const GpuTexture& t = r.textures[text.texture.value - 1];
    if (!t.live) continue;
    m.textureBytes -= t.bytes;
    m.textBytes += t.bytes;
  }
  if (r.uiPage) m.textBytes += static_cast<long>(Impl::kUiPageSize) * Impl::kUiPageSize;
  for (const GpuMesh& g : r.meshes)
    if (g.live) m.meshBytes += g.bytes;
  // Two bytes a texel for 16-bit depth: a 2048 map takes 8388608 bytes.
  const long shadow = static_cast<long>(r.shadowSize) * r.shadowSize * 2;
  // Eight bytes a pixel are four of colour and four of depth with stencil, so 1280x720 takes
  // 7372800; the half-size copy adds four for each of its own pixels.
  m.targetBytes = static_cast<long>(r.width) * r.height * 8 + static_cast<long>(r.grabWidth) * r.grabHeight * 4 + shadow +
                  r.viewBytes();
  return m;
}

// Reads the scene's frame buffer, not the window. The CPU waits here until the GPU has finished
// its pending drawing, so this is costly within a frame.
Picture Renderer::readPixels() const {
  const Impl& r = *m_impl;
  if (!r.ready) return {};
  Picture img(r.width, r.height);
  std::vector<std::uint8_t> raw(img.rgba.size());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  const std::size_t row = static_cast<std::size_t>(r.width) * 4;
  // GL gives the bottom row first while a Picture starts at the top, so the rows are copied in
  // reverse order.
  for (int y = 0; y < r.height; ++y) {
    std::memcpy(img.rgba.data() + row * static_cast<std::size_t>(y),
                raw.data() + row * static_cast<std::size_t>(r.height - 1 - y), row);
  }
  // Makes every pixel opaque; alpha left over from blending would otherwise show as see-through
  // spots in a saved picture.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

bool Renderer::saveScreenshot(const std::filesystem::path& path) const {
  const Picture img = readPixels();
  if (img.empty()) {
    log::warn("screenshot not written: no frame has been drawn");
    return false;
  }
  std::error_code ec;
  // The error code keeps a failure from throwing; if the folder could not be made, the write below
  // fails and reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!stbi_write_png(path.string().c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
    log::warn("screenshot not written: " + path.string());
    return false;
  }
  return true;
}

}  // namespace bd
