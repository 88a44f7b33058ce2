#pragma once
// SPDX-License-Identifier: Apache-2.0
// Decoding downloaded pictures. Only PNG and JPEG are read: the format and the dimensions are taken
// from the header first, and anything else, anything too big, a PNG whose compressed data would
// unpack to more than its dimensions allow or whose chunks claim more bytes than it holds, and a
// JPEG whose Huffman tables would overflow the decoder's, is refused before the decoder runs.
// Every picture that comes over the network goes through decodePicture.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace bd {

enum class PictureFormat { None, Png, Jpeg };

struct PictureHeader {
  PictureFormat format = PictureFormat::None;
  int width = 0;
  int height = 0;
};

struct PictureLimits {
  std::size_t maxBytes = 8u << 20;          // encoded size
  int maxSide = 4096;                       // pixels, either dimension
  std::size_t maxPixels = 4096u * 2048u;    // width × height
};

struct DecodedPicture {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;  // width × height × 4 bytes when ok
  std::string error;                // why it was refused, when not ok
};

// The format and size a PNG or JPEG header declares; format None for anything else.
PictureHeader readPictureHeader(std::span<const unsigned char> bytes);

DecodedPicture decodePicture(std::span<const unsigned char> bytes, const PictureLimits& limits = {});

}  // namespace bd
