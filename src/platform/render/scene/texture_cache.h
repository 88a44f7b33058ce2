#pragma once
// SPDX-License-Identifier: Apache-2.0
// The model's textures on the GPU: generated art and skies by name (made once by the libraries),
// and pictures set by code (a downloaded picture) uploaded from their pixels and uploaded again
// whenever their revision changes. Uploads of pictures nobody holds any more are released.
#include <memory>
#include <unordered_map>

#include "platform/render/scene/scene_mapping.h"
#include "platform/render/texture_library.h"

namespace bd {

class TextureCache : public TextureResolver {
 public:
  explicit TextureCache(Renderer& renderer);
  ~TextureCache() override;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  TextureId resolve(const std::shared_ptr<TextureAsset>& asset) override;
  // Releases the uploads of pictures that are gone; call once a frame.
  void prune();
  // Bumps whenever a picture is uploaded again, so parameters built with the old handle are redone.
  unsigned generation() const { return m_generation; }
  std::size_t pictureCount() const { return m_pictures.size(); }

 private:
  struct Upload {
    std::weak_ptr<TextureAsset> asset;
    unsigned revision = 0;
    TextureId id;
  };
  TextureId upload(const TextureAsset& asset);

  Renderer& m_renderer;
  TextureLibrary m_art;
  SkyLibrary m_skies;
  std::unordered_map<const TextureAsset*, Upload> m_pictures;
  unsigned m_generation = 0;
};

}  // namespace bd
