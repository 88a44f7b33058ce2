// SPDX-License-Identifier: Apache-2.0
// The frame: the shadow pass, meshes (opaque, then blended far to near), the sky, then the UI.
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/camera_math.h"
#include "platform/render/renderer_impl.h"

namespace bd {

namespace {

// Collects a frame's draws and turns them into GL passes. Between beginFrame and endFrame,
// drawMesh and drawSky only queue; endFrame does the GL work. It renders shadows from the light,
// then opaque meshes, the sky and blended meshes, lays the UI on top and copies the result to the
// window. The passes share the queued draws, one instance buffer and the GL state, so their order
// matters: renderMeshes also prepares the batches that renderBlended draws after the sky.
constexpr int kShadowUnit = 0;
// Unit 0 keeps the shadow map through the mesh passes, so material textures start after it.
constexpr int kFirstMaterialUnit = 1;

// The longest of the matrix's three axis columns. Using the largest keeps the bounding sphere
// round an unevenly scaled mesh: scales of 1, 3 and 2 turn a radius of 0.5 into 1.5.
float maxScale(const glm::mat4& m) {
  return std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

// Drops whatever an unfinished frame had queued. The new frame number makes each shader's stamp
// stale, so its shared uniforms are set again. The UI page may restart here because the queued
// vertices that pointed into it have just been cleared.
void Renderer::beginFrame(const FrameSetup& setup) {
  Impl& r = *m_impl;
  r.frame = setup;
  r.inFrame = true;
  r.draws.clear();
  r.sky.reset();
  r.uiVertices.clear();
  r.uiBatches.clear();
  r.building = RenderStats{};
  ++r.frameNumber;
  if (r.uiPageFull) r.restartUiPage();
}

// Ids without a mesh are turned away here because the passes use the result of mesh() untested. A
// queued mesh therefore has to stay uploaded until endFrame.
void Renderer::drawMesh(MeshId mesh, const glm::mat4& model, const MaterialParams& material, DrawFlags flags) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame || !r.mesh(mesh)) return;
  MeshDraw d;
  d.mesh = mesh;
  d.model = model;
  d.material = material;
  d.flags = flags;
  d.shader = r.resolveShader(material.shader);
  if (r.shaders[static_cast<std::size_t>(d.shader)].source->sky || d.shader == r.blurIndex) {
    // A backdrop or UI look cannot draw a mesh: a visible mistake, reported once.
    if (r.warnedShaders.insert("mesh:" + material.shader).second) {
      log::warn("look \"" + material.shader + "\" cannot draw a mesh; drawn magenta");
    }
    d.shader = r.fallbackIndex;
  }
  r.draws.push_back(std::move(d));
}

// Only the last sky of a frame is kept, and it may be asked for before or after the meshes.
void Renderer::drawSky(const MaterialParams& material) {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame) return;
  r.sky = material;
}

void Renderer::Impl::viewport() const {
  glViewport(static_cast<GLint>(std::lround(box.viewX)),
             static_cast<GLint>(std::lround(static_cast<float>(height) - box.viewY - box.viewHeight)),
             static_cast<GLsizei>(std::lround(box.viewWidth)), static_cast<GLsizei>(std::lround(box.viewHeight)));
}

// Uniform values stay in a program between draws, so the first batch of a frame sets them and
// later ones return at the stamp. The matrices and the shadow switch must therefore be the same
// for each call within a frame. The program has to be in use already.
void Renderer::Impl::setFrameUniforms(CompiledShader& cs, const glm::mat4& viewProj,
                                      const glm::mat4& lightViewProj, bool shadowsOn) {
  if (cs.frameStamp == frameNumber) return;
  cs.frameStamp = frameNumber;
  GlProgram& p = *cs.program;
  p.set("uViewProj", viewProj);
  p.set("uLightViewProj", lightViewProj);
  p.set("uCameraPos", frame.cameraPosition);
  // Normalising a zero vector would give NaN, so such a light shines straight down. lightMatrix
  // makes the same choice, which keeps shading and shadows in agreement.
  const glm::vec3 l = glm::length(frame.lightDirection) > 1e-6f ? glm::normalize(frame.lightDirection)
                                                                  : glm::vec3(0, -1, 0);
  p.set("uLightDir", l);
  p.set("uLightColor", frame.lightColor);
  p.set("uAmbient", frame.ambientColor);
  p.set("uShadowMap", kShadowUnit);
  p.set("uShadowOn", shadowsOn ? 1 : 0);
  p.set("uShadowTexel", 1.0f / static_cast<float>(shadowSize));
  p.set("uShadowTaps", quality.high ? 4 : 1);
  p.set("uFogOn", frame.fog ? 1 : 0);
  p.set("uFogColor", glm::vec3(frame.fogColor));
  // Keeps the fog's end beyond the near clip and its start no further than its end. With a far
  // clip of 1000, a negative start becomes 400 and a start of 1500 becomes 1000.
  const float far = std::max(frame.farClip, frame.nearClip + 0.01f);
  const float start = frame.fogStart < 0 ? far * 0.4f : std::min(frame.fogStart, far);
  p.set("uFogStart", start);
  p.set("uFogEnd", far);
  p.set("uTime", frame.time);
}

// Sets each property and keyword of the look, falling back to the look's own defaults, so nothing
// lingers from the material drawn before. The program must be in use, since the uniforms go
// straight to it.
void Renderer::Impl::applyMaterial(CompiledShader& cs, const MaterialParams& m) {
  int unit = kFirstMaterialUnit;
  const auto& props = cs.source->properties;
  for (std::size_t i = 0; i < props.size(); ++i) {
    const GLint loc = cs.propertyLocations[i];
    // The shader has no such active uniform; skipping it also uses up no texture unit.
    if (loc < 0) continue;
    const ShaderProperty& p = props[i];
    switch (p.kind) {
      case PropertyKind::Float:
        glUniform1f(loc, m.getFloat(p.name, p.fallback.x));
        break;
      case PropertyKind::Color: {
        const glm::vec4 c = m.getColor(p.name, p.fallback);
        glUniform4f(loc, c.x, c.y, c.z, c.w);
        break;
      }
      case PropertyKind::Texture: {
        GLuint t = texture(m.getTexture(p.name), GL_TEXTURE_2D);
        // A texture that is unset, or not a 2-D one, is replaced by plain white or black as the
        // property's fallback says.
        if (!t) t = texture(p.fallback.x > 0.5f ? white : black, GL_TEXTURE_2D);
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, t);
        // The unit moves on after each texture: the first sampler reads unit 1, the second unit 2.
        glUniform1i(loc, unit++);
        break;
      }
      case PropertyKind::Cubemap: {
        GLuint t = texture(m.getTexture(p.name), GL_TEXTURE_CUBE_MAP);
        if (!t) t = texture(greyCube, GL_TEXTURE_CUBE_MAP);
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_CUBE_MAP, t);
        glUniform1i(loc, unit++);
        break;
      }
    }
  }
  const auto& kws = cs.source->keywords;
  for (std::size_t i = 0; i < kws.size(); ++i) {
    // A missing keyword is written as 0, otherwise the previous material's 1 would remain.
    if (cs.keywordLocations[i] >= 0) glUniform1i(cs.keywordLocations[i], m.hasKeyword(kws[i]) ? 1 : 0);
  }
  glActiveTexture(GL_TEXTURE0);
}

// Fits a square box, seen along the light, round the stretch in front of the camera. With a shadow
// distance of 60 the radius is 36 and the centre lies 27 m ahead, so the box reaches from 9 m
// behind the camera to 63 m before it along the view.
glm::mat4 Renderer::Impl::lightMatrix(const std::array<glm::vec4, 6>&) const {
  const glm::vec3 l = glm::length(frame.lightDirection) > 1e-6f ? glm::normalize(frame.lightDirection)
                                                                  : glm::vec3(0, -1, 0);
  const float reach = std::clamp(frame.shadowDistance, 1.0f, std::max(frame.farClip, 1.0f));
  const glm::vec3 forward = frame.cameraRotation * glm::vec3(0, 0, 1);
  const float radius = reach * 0.6f;
  glm::vec3 centre = frame.cameraPosition + forward * (reach * 0.45f);
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
  // light takes z instead of y.
  const glm::vec3 up = std::abs(l.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The eye stands four radii back and the depth range is eight radii long, which puts the centre
  // about halfway and leaves room for casters between the light and the view.
  glm::mat4 view = glm::lookAt(centre - l * radius * 4.0f, centre, up);
  // Move the square in whole shadow texels so shadows do not shimmer as the camera moves.
  const float texel = 2.0f * radius / static_cast<float>(shadowSize);
  // The world origin serves as the fixed point to snap. With a radius of 36 and 2048 texels, a
  // texel is about 0.035 m; an origin at x = 1.0 is moved to 0.984, 28 whole texels.
  glm::vec4 origin = view * glm::vec4(0, 0, 0, 1);
  const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
  view = glm::translate(glm::mat4(1), glm::vec3(snapped - glm::vec2(origin), 0)) * view;
  const glm::mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 8.0f);
  return proj * view;
}

// Culls against the light's box and not the camera's view, because a mesh out of sight can still
// throw a shadow into it. Transparent meshes cast none.
void Renderer::Impl::renderShadows(const glm::mat4& lightViewProj) {
  const auto planes = frustumPlanes(lightViewProj);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the depth mask and the scissor, so both are set before the clear.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both sides of a surface go into the map, so open meshes cast shadows whichever way they face
  // the light.
  glDisable(GL_CULL_FACE);
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that lit
  // surfaces do not shadow themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  shadowProgram.use();
  shadowProgram.set("uLightViewProj", lightViewProj);
  std::vector<const MeshDraw*> casters;
  for (const MeshDraw& d : draws) {
    if (!d.flags.castShadows || d.material.transparent()) continue;
    const GpuMesh* m = mesh(d.mesh);
    const glm::vec3 c = glm::vec3(d.model * glm::vec4(m->centre, 1));
    if (!sphereInFrustum(planes, c, m->radius * maxScale(d.model))) continue;
    casters.push_back(&d);
  }
  // batch appends to the list, so each pass starts it empty. These draws are issued before
  // renderMeshes fills the buffer anew.
  instances.clear();
  const std::vector<DrawBatch> batches = batch(casters, Batching::MeshOnly);
  uploadInstances();
  for (const DrawBatch& b : batches) {
    drawInstances(*mesh(b.draw->mesh), b);
    ++building.shadowDrawCalls;
    building.shadowsDrawn += b.count;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindVertexArray(0);
}

// Culls against the camera's view, sorts and batches the visible meshes, then draws the opaque
// ones. Matrices of opaque and blended batches are uploaded together, so the instance buffer must
// stay untouched until renderBlended has run.
void Renderer::Impl::renderMeshes(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadowsOn,
                                  const std::array<glm::vec4, 6>& planes) {
  std::vector<const MeshDraw*> opaque, blended;
  std::vector<std::pair<float, const MeshDraw*>> opaqueByReach;
  for (MeshDraw& d : draws) {
    const GpuMesh* m = mesh(d.mesh);
    const glm::vec3 c = glm::vec3(d.model * glm::vec4(m->centre, 1));
    const float radius = m->radius * maxScale(d.model);
    if (!sphereInFrustum(planes, c, radius)) {
      ++building.culled;
      continue;
    }
    d.distance = glm::length(c - frame.cameraPosition);
    if (d.material.transparent()) blended.push_back(&d);
    // Near and small first, so the depth test spares the pixels of what lies behind (the ground,
    // the track) from shading: ordered by how far each mesh reaches from the camera.
    else opaqueByReach.emplace_back(d.distance + radius, &d);
  }
  // A rock 20 m away with radius 1 reaches 21 and is drawn before a ground centred at the camera
  // with radius 500. Ties keep the order in which they were queued.
  std::stable_sort(opaqueByReach.begin(), opaqueByReach.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [reach, d] : opaqueByReach) opaque.push_back(d);
  std::stable_sort(blended.begin(), blended.end(), [](auto* a, auto* b) { return a->distance > b->distance; });
  // Alike opaque meshes share a call wherever they stand; each batch keeps the place of its
  // nearest member. Blended ones only join their neighbours, so far still covers near.
  instances.clear();
  const std::vector<DrawBatch> opaqueBatches = batch(opaque, Batching::Anywhere);
  // The batches point into `draws`, which must not grow or be cleared before renderBlended has
  // used them.
  blendedQueue = batch(blended, Batching::Neighbours);
  uploadInstances();

  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kShadowUnit));
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The view mirrors the game's world onto the GPU's, so outward faces wind clockwise on screen.
  glFrontFace(GL_CW);
  int current = -1;
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const DrawBatch& b : opaqueBatches) {
    CompiledShader& cs = shaders[static_cast<std::size_t>(b.draw->shader)];
    // Switching programs is saved only between consecutive batches of the same shader; the batches
    // are not sorted by shader.
    if (b.draw->shader != current) {
      cs.program->use();
      current = b.draw->shader;
    }
    setFrameUniforms(cs, viewProj, lightViewProj, shadowsOn);
    drawBatch(cs, b);
  }
  // Blended meshes wait for the sky, so they are drawn from renderBlended below (their matrices
  // are already in the instance buffer).
  glBindVertexArray(0);
}

// Runs after the sky so that the sky shows through. The depth test still hides what lies behind
// opaque meshes, but no depth is written, so blended surfaces do not cut each other out.
void Renderer::Impl::renderBlended(const glm::mat4& viewProj, const glm::mat4& lightViewProj, bool shadowsOn) {
  if (blendedQueue.empty()) return;
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that an opaque frame stays opaque: alpha 0.5 over 1 gives 0.5
  // + 1 x 0.5 = 1, where the colour's factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kShadowUnit));
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  for (const DrawBatch& b : blendedQueue) {
    CompiledShader& cs = shaders[static_cast<std::size_t>(b.draw->shader)];
    cs.program->use();
    setFrameUniforms(cs, viewProj, lightViewProj, shadowsOn);
    drawBatch(cs, b);
  }
  // Emptied now because the batches point to draws that the next beginFrame clears.
  blendedQueue.clear();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

void Renderer::Impl::renderSky(const glm::mat4& view, const glm::mat4& projection) {
  if (!sky) return;
  CompiledShader& cs = shaders[static_cast<std::size_t>(resolveShader(sky->shader))];
  if (!cs.source->sky) return;  // shown as a magenta backdrop by endFrame
  glDepthMask(GL_FALSE);
  // Depth was cleared to 1, so a backdrop at the far plane passes only when equal depths are let
  // through.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  cs.program->use();
  // Dropping the camera's position keeps the sky infinitely far away: it turns with the camera but
  // does not shift as the camera moves. The inverse leads from screen positions back to view
  // directions.
  const glm::mat4 rotationOnly = glm::mat4(glm::mat3(view));
  cs.program->set("uInvViewProj", glm::inverse(projection * rotationOnly));
  applyMaterial(cs, *sky);
  glBindVertexArray(emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  countDraw(1);
  ++building.skyDrawCalls;
  glBindVertexArray(0);
  // Put back for what follows: depth clears need the mask, and the blended meshes rely on the
  // depth function.
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

// Runs the whole frame once; a second call without a new beginFrame returns at once.
void Renderer::endFrame() {
  Impl& r = *m_impl;
  if (!r.ready || !r.inFrame) return;
  r.inFrame = false;
  const FrameSetup& f = r.frame;
  const glm::mat4 view = cameraView(f.cameraPosition, f.cameraRotation);
  // The aspect ratio is the reference layout's 1280/720, whatever the window's shape, as the
  // letterbox keeps the view in that proportion.
  const glm::mat4 projection = cameraProjection(f.fieldOfView, kReferenceWidth / kReferenceHeight, f.nearClip, f.farClip);
  const glm::mat4 viewProj = projection * view;
  const auto planes = frustumPlanes(viewProj);

  // With nothing queued the shadow pass is skipped, and the identity matrix below goes unused
  // because the shaders are told that shadows are off.
  const bool shadowsOn = f.shadows && !r.draws.empty();
  glm::mat4 lightViewProj(1);
  if (shadowsOn) {
    lightViewProj = r.lightMatrix(planes);
    r.renderShadows(lightViewProj);
  }

  glm::vec4 backdrop = f.clearColor;
  // renderSky skips a look that is not a sky, so the magenta clear colour is what remains visible.
  if (r.sky && !r.shaders[static_cast<std::size_t>(r.resolveShader(r.sky->shader))].source->sky) {
    // A sky asked for with a look that is not a sky, or with no look found: a visible mistake.
    if (r.shaderIndex.count(r.sky->shader) != 0 && r.warnedShaders.insert("sky:" + r.sky->shader).second) {
      log::warn("sky drawn with a look that is not a sky: \"" + r.sky->shader + "\"; drawn magenta");
    }
    backdrop = glm::vec4(1, 0, 1, 1);
  }
  // Bars black, the game view in the clear colour: one clear where the view fills the window.
  const bool bars = std::lround(r.box.viewWidth) < r.width || std::lround(r.box.viewHeight) < r.height;
  glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
  glViewport(0, 0, r.width, r.height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const GLint viewX = static_cast<GLint>(std::lround(r.box.viewX));
  const GLint viewY = static_cast<GLint>(std::lround(static_cast<float>(r.height) - r.box.viewY - r.box.viewHeight));
  const GLsizei viewW = static_cast<GLsizei>(std::lround(r.box.viewWidth));
  const GLsizei viewH = static_cast<GLsizei>(std::lround(r.box.viewHeight));
  if (r.viewFbo) {
    // The 3-D view has a target of its own; the scene's frame gets it (and the UI) afterwards.
    if (bars) {
      // Only the bars need clearing here, since presentView overwrites the whole rectangle of the
      // game view.
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r.viewFbo);
    glViewport(0, 0, r.viewWidth, r.viewHeight);
    glClearColor(backdrop.r, backdrop.g, backdrop.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (bars) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.viewport();
    // glClear ignores the viewport, so the scissor is what keeps the second clear off the black
    // bars.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewX, viewY, viewW, viewH);
    glClearColor(backdrop.r, backdrop.g, backdrop.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    glClearColor(backdrop.r, backdrop.g, backdrop.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.viewport();
  }

  // Opaque meshes come first so the sky is shaded only where none covers it, and blended ones last
  // because they mix with what is already behind them.
  r.renderMeshes(viewProj, lightViewProj, shadowsOn, planes);
  r.renderSky(view, projection);
  r.renderBlended(viewProj, lightViewProj, shadowsOn);
  if (r.viewFbo) r.presentView();
  glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
  // Set again because the view's own target and presentView use other viewports. The scissor also
  // keeps UI that runs over the edge out of the bars.
  r.viewport();
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewX, viewY, viewW, viewH);
  r.renderUi();
  // Blits obey the scissor too; left on, it would keep the bars from reaching the window.
  glDisable(GL_SCISSOR_TEST);

  // Show the frame in the window.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, r.width, r.height, 0, 0, r.width, r.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Comes after renderUi, when the queued batches no longer need the texts' textures.
  r.pruneTexts();
  // Published whole, so stats() keeps giving the last finished frame while the next one is being
  // counted.
  r.stats = r.building;
}

}  // namespace bd
