#include "platform/net/web_request.h"

#include <stb/stb_image.h>

namespace bd {

bool decodePicture(const std::vector<unsigned char>& bytes, int& width, int& height, std::vector<unsigned char>& rgba) {
  if (bytes.empty() || bytes.size() > (64u << 20)) return false;
  int channels = 0;
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!px) return false;
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    stbi_image_free(px);
    return false;
  }
  rgba.assign(px, px + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(px);
  return true;
}

}  // namespace bd
