// SPDX-License-Identifier: Apache-2.0
// Downloaded pictures are outside input: the decoder refuses what is not a PNG or JPEG within the
// limits, and what it accepts is exactly the picture its header declares.
#include "platform/net/picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  const bd::PictureLimits limits;
  const bd::DecodedPicture p = bd::decodePicture(bytes, limits);
  if (!p.ok) {
    if (p.error.empty() || !p.rgba.empty()) __builtin_trap();
    return 0;
  }
  const bd::PictureHeader h = bd::readPictureHeader(bytes);
  if (h.format == bd::PictureFormat::None || h.width != p.width || h.height != p.height) __builtin_trap();
  if (p.width > limits.maxSide || p.height > limits.maxSide ||
      static_cast<size_t>(p.width) * static_cast<size_t>(p.height) > limits.maxPixels)
    __builtin_trap();
  if (p.rgba.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4) __builtin_trap();
  return 0;
}
