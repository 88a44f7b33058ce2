// SPDX-License-Identifier: Apache-2.0
#include "platform/render/texture_library.h"

#include "platform/core/log.h"
#include "platform/render/art_cache.h"
#include "platform/render/renderer.h"

namespace bd {

// Looks a name up among the handles already made; on a miss it takes the picture from the art
// cache, uploads it through the renderer and remembers the handle. Textures and skies follow the
// same path with separate maps.
TextureId TextureLibrary::get(std::string_view name) {
  if (auto it = m_made.find(name); it != m_made.end()) return it->second;
  Picture img;
  if (!art::cachedTexture(name, img)) {
    // emplace reports true only for a name not yet in the set, so repeated requests log one line.
    if (m_unknown.emplace(name).second) log::warn("no texture named \"" + std::string(name) + "\"");
    return {};
  }
  const TextureId id = m_renderer.uploadTexture(img);
  // A handle that tests false is not kept, so the next request tries the upload again.
  if (id) m_made.emplace(std::string(name), id);
  return id;
}

CubemapId SkyLibrary::get(std::string_view name) {
  if (auto it = m_made.find(name); it != m_made.end()) return it->second;
  CubemapPicture cube;
  if (!art::cachedSky(name, cube, m_faceSize)) {
    if (m_unknown.emplace(name).second) log::warn("no sky named \"" + std::string(name) + "\"");
    return {};
  }
  const CubemapId id = m_renderer.uploadCubemap(cube);
  if (id) m_made.emplace(std::string(name), id);
  return id;
}

}  // namespace bd
