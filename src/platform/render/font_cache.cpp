// SPDX-License-Identifier: Apache-2.0
#include "platform/render/font_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"

namespace bd {

FontCache::FontCache(std::string regularPath, std::string boldPath)
    : m_paths{std::move(regularPath), std::move(boldPath)} {
  // Every cache takes its own count on the font library, given back in the destructor.
  if (TTF_Init() != 0) {
    // m_ttfReady stays false, so font() returns null and measuring or rendering gives an empty
    // result.
    log::error(std::string("text cannot be drawn: the font library did not start: ") + TTF_GetError());
    return;
  }
  m_ttfReady = true;
}

FontCache::~FontCache() {
  // Fonts have to be closed while the library is still running, so this comes before TTF_Quit.
  // Entries for missing fonts are null.
  for (auto& [key, f] : m_fonts) {
    if (f) TTF_CloseFont(f);
  }
  // The library closes only when the last of its users quits.
  if (m_ttfReady) TTF_Quit();
}

// The cache owns the returned font, so callers must not close it or keep it past the cache's life.
TTF_Font* FontCache::font(int pixelSize, bool bold) {
  if (!m_ttfReady) return nullptr;
  // Clamped before the key is made, so sizes 0 and -3 share the entry for size 1.
  pixelSize = std::clamp(pixelSize, 1, 512);
  const auto key = std::make_pair(pixelSize, bold);
  if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
  const std::string& path = m_paths[bold ? 1 : 0];
  TTF_Font* f = nullptr;
  if (std::error_code ec; std::filesystem::exists(path, ec)) f = TTF_OpenFont(path.c_str(), pixelSize);
  // The flag is per weight while m_fonts is per size and weight; without it, each new size of a
  // missing font would log again.
  if (!f && !m_reported[bold ? 1 : 0]) {
    m_reported[bold ? 1 : 0] = true;
    log::warn("font missing: " + path + "; text in this font is not drawn");
  }
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  m_fonts[key] = f;  // a missing font is remembered too, so it is looked for once
  return f;
}

// The first call does the real opening at size 16, and so may log the missing font.
bool FontCache::available(bool bold) { return font(16, bold) != nullptr; }

glm::ivec2 FontCache::measure(std::string_view text, int pixelSize, bool bold) {
  TTF_Font* f = font(pixelSize, bold);
  if (!f || text.empty()) return {0, 0};
  int w = 0, h = 0;
  // A string_view need not end in a zero byte, which the C library needs, hence the copy.
  const std::string s(text);
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return {0, 0};
  return {w, h};
}

Picture FontCache::render(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
  TTF_Font* f = font(pixelSize, bold);
  if (!f || text.empty()) return {};
  const std::string s(text);
  // Indexed by horizontalPart: MiddleRight is 5, and 5 % 3 = 2 picks right.
  static constexpr int kWrapAlign[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                        TTF_WRAPPED_ALIGN_RIGHT};
  // Alignment is stored on the shared font, so it is set again before each render.
  TTF_SetFontWrappedAlign(f, kWrapAlign[horizontalPart(align)]);
  const SDL_Color white{255, 255, 255, 255};
  // Width 0 breaks only at newlines. A negative width is raised to 0 first, as the unsigned cast
  // would turn it into a huge one.
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white,
                                                        static_cast<Uint32>(std::max(wrapWidth, 0)));
  if (!surface) return {};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(surface);
  if (!rgba) return {};
  Picture img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be wider than its w * 4 bytes of pixels, while
  // the picture's rows are packed.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace bd
