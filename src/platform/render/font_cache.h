#pragma once
// SPDX-License-Identifier: Apache-2.0
// Text set into pictures with SDL2_ttf, for the UI. Fonts are opened once per size and weight. A
// font file that cannot be opened is reported once (one log line) and its text is skipped.
#include <glm/vec2.hpp>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/render/image.h"

typedef struct _TTF_Font TTF_Font;

namespace bd {

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// 0 = left, 1 = centre, 2 = right; and 0 = upper, 1 = middle, 2 = lower.
inline int horizontalPart(TextAlign a) { return static_cast<int>(a) % 3; }
inline int verticalPart(TextAlign a) { return static_cast<int>(a) / 3; }

class FontCache {
 public:
  FontCache(std::string regularPath, std::string boldPath);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // White text on transparent, in pixels of `pixelSize` font size. Lines break at '\n' and, when
  // wrapWidth > 0, wherever a line would pass wrapWidth pixels; lines line up by `align`'s
  // horizontal part. Empty when the text is empty or the font is missing.
  Picture render(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlign align);
  // Size in pixels of one line of text; zero when the font is missing.
  glm::ivec2 measure(std::string_view text, int pixelSize, bool bold);
  bool available(bool bold);

 private:
  TTF_Font* font(int pixelSize, bool bold);

  std::string m_paths[2];
  bool m_reported[2] = {false, false};
  bool m_ttfReady = false;
  std::map<std::pair<int, bool>, TTF_Font*> m_fonts;
};

}  // namespace bd
