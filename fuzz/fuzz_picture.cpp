// Downloaded pictures are outside input: decoding refuses what is not a picture.
#include "platform/net/picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<unsigned char> bytes(data, data + size);
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (bd::decodePicture(bytes, w, h, rgba) && rgba.size() != static_cast<size_t>(w) * h * 4) __builtin_trap();
  return 0;
}
