// SPDX-License-Identifier: Apache-2.0
#include "platform/render/scene/texture_cache.h"

#include "platform/core/log.h"

#include <algorithm>

namespace bd {

// Gives GPU handles for model textures: cubemaps and assets without pixels go by name to the two
// libraries, while assets with pixels are uploaded here and remembered by address. A weak pointer
// and a revision show whether a remembered upload still fits, and m_generation moves on with every
// new or repeated upload, so holders of older handles can tell.
TextureCache::TextureCache(Renderer& renderer) : m_renderer(renderer), m_art(renderer), m_skies(renderer) {}

TextureCache::~TextureCache() {
  for (auto& [key, up] : m_pictures)
    if (up.id) m_renderer.releaseTexture(up.id);
}

TextureId TextureCache::upload(const TextureAsset& asset) {
  // Four bytes per pixel, so 4x2 needs 32; negative sides count as 0 and are refused below.
  const std::size_t need = static_cast<std::size_t>(std::max(asset.width, 0)) * std::max(asset.height, 0) * 4;
  if (need == 0 || asset.rgba.size() != need) {
    log::warn("picture \"" + asset.name + "\" has " + std::to_string(asset.rgba.size()) + " bytes for " +
              std::to_string(asset.width) + "x" + std::to_string(asset.height) + " pixels; drawn plain");
    return {};
  }
  // A picture is shown whole, so its edges are clamped rather than repeated.
  return m_renderer.uploadTexture(asset.width, asset.height, asset.rgba.data(), {false, !asset.nearest, asset.nearest});
}

TextureId TextureCache::resolve(const std::shared_ptr<TextureAsset>& asset) {
  if (!asset) return {};
  // Checked before the pixels: a cubemap goes to the sky library even when rgba is filled.
  if (asset->kind == TextureAsset::Kind::Cubemap) return m_skies.get(asset->name);
  if (asset->rgba.empty()) return m_art.get(asset->name);

  auto it = m_pictures.find(asset.get());
  if (it != m_pictures.end() && it->second.asset.lock() == asset) {
    if (it->second.revision == asset->revision) return it->second.id;
    if (it->second.id) m_renderer.releaseTexture(it->second.id);
    it->second.id = upload(*asset);
    // Stored even when upload refused the pixels, so the warning comes once per revision and not
    // on every resolve.
    it->second.revision = asset->revision;
    ++m_generation;
    return it->second.id;
  }
  if (it != m_pictures.end() && it->second.id) m_renderer.releaseTexture(it->second.id);  // a new picture at an old address
  Upload up{asset, asset->revision, upload(*asset)};
  m_pictures[asset.get()] = up;
  ++m_generation;
  return up.id;
}

void TextureCache::prune() {
  for (auto it = m_pictures.begin(); it != m_pictures.end();) {
    if (it->second.asset.expired()) {
      if (it->second.id) m_renderer.releaseTexture(it->second.id);
      it = m_pictures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace bd
