// SPDX-License-Identifier: Apache-2.0
#include "platform/net/picture.h"

#include "platform/net/jpeg_decode.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

// Our own copy of the decoder, built with PNG only and file-local symbols: the other formats
// stb_image knows (PNM, PSD, HDR, PIC, ...) misbehave on hostile input and are never compiled in,
// and JPEG goes through libjpeg-turbo (jpeg_decode.h).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace bd {
namespace {

std::uint32_t pngBe32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
int jpegBe16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

PictureHeader pngHeader(std::span<const unsigned char> b) {
  // Signature, then the IHDR chunk: length 13, "IHDR", width, height, depth, colour type, ...
  if (b.size() < 33 || std::memcmp(b.data(), kPngSignature, 8) != 0) return {};
  if (pngBe32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return {};
  const std::uint32_t w = pngBe32(b.data() + 16), h = pngBe32(b.data() + 20);
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return {};
  return {PictureFormat::Png, static_cast<int>(w), static_cast<int>(h)};
}

bool isJpegFrameMarker(int m) {
  // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

PictureHeader jpegHeader(std::span<const unsigned char> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return {};
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return {};
    int marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return {};  // end or scan data before any frame header
    const int length = jpegBe16(b.data() + i + 2);
    if (length < 2) return {};
    if (isJpegFrameMarker(marker)) {
      if (i + 9 > b.size() || length < 7) return {};
      const int h = jpegBe16(b.data() + i + 5), w = jpegBe16(b.data() + i + 7);
      if (w == 0 || h == 0) return {};
      return {PictureFormat::Jpeg, w, h};
    }
    i += 2 + static_cast<std::size_t>(length);
  }
  return {};
}

// Bytes a PNG's image data unpacks to: one filter byte a row plus the packed pixels (an interlaced
// image adds at most one filter byte a row for each of its seven passes).
std::size_t pngRawBytes(std::span<const unsigned char> b, const PictureHeader& h) {
  const int depth = b[24], colour = b[25], interlace = b[28];
  int channels = 0;
  switch (colour) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
  }
  const std::size_t bitsPerRow = static_cast<std::size_t>(h.width) * channels * depth;
  const std::size_t rowBytes = (bitsPerRow + 7) / 8 + 1;
  std::size_t total = rowBytes * static_cast<std::size_t>(h.height);
  if (interlace) total += 7 * static_cast<std::size_t>(h.height) + 7 * 8;
  return total;
}

// Walks every chunk up to IEND and inflates the IDAT stream into a small scratch buffer, counting:
// a chunk that claims more bytes than the file holds (the decoder would size a buffer by it) or
// data that unpacks to more than the image can hold (the compression bomb) is caught without the
// memory. A data stream that is cut short or holds an empty data chunk is damaged, and is kept from
// the decoder too (which copies an empty chunk into no buffer at all). Returns why the data is
// refused, or nothing.
const char* pngDataProblem(std::span<const unsigned char> b, std::size_t rawBytes) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "PNG data cannot be checked";
  unsigned char scratch[16384];
  std::size_t produced = 0;
  const char* problem = nullptr;
  bool ended = false;
  // A chunk whose length and type are there is read by the decoder, however little follows them:
  // it must hold its data and its check bytes.
  for (std::size_t i = 8; !problem && i + 8 <= b.size();) {
    const std::uint32_t length = pngBe32(b.data() + i);
    const std::size_t after = b.size() - i - 8;
    if (length > after || after - length < 4) {
      problem = "picture data is damaged: a PNG chunk runs past the end of the data";
      break;
    }
    const unsigned char* type = b.data() + i + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0 && !ended) {
      if (length == 0) {
        problem = "picture data is damaged";
        break;
      }
      z.next_in = const_cast<unsigned char*>(b.data() + i + 8);
      z.avail_in = length;
      while (z.avail_in > 0 && !problem && !ended) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int rc = inflate(&z, Z_NO_FLUSH);
        produced += sizeof scratch - z.avail_out;
        if (produced > rawBytes || (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) ||
            (rc == Z_BUF_ERROR && z.avail_in > 0))
          problem = "PNG data does not match its dimensions";
        ended = rc == Z_STREAM_END;
      }
    }
    i += 12 + length;
  }
  inflateEnd(&z);
  if (!problem && !ended) problem = "picture data is damaged";
  return problem;
}

// A Huffman table holds at most 256 codes; a JPEG whose table lists more is malformed and is
// refused with that reason before decoding (the decoder once used for JPEG wrote such a table past
// its end). Decoders skip stray bytes between segments and take markers from inside coded data,
// so rather than follow the segments, every 0xFF 0xC4 in the file is read as a DHT would be.
// Returns why the file is refused, or nothing.
const char* jpegTablesProblem(std::span<const unsigned char> b) {
  const auto byteAt = [&b](std::size_t i) -> int { return i < b.size() ? b[i] : 0; };  // the decoder reads 0 past the end
  for (std::size_t i = 0; i + 1 < b.size(); ++i) {
    if (b[i] != 0xFF || b[i + 1] != 0xC4) continue;
    long left = static_cast<long>((byteAt(i + 2) << 8) | byteAt(i + 3)) - 2;
    std::size_t at = i + 4;
    while (left > 0) {
      const int id = byteAt(at++);
      if ((id >> 4) > 1 || (id & 15) > 3) break;  // the decoder stops at a bad table class or number
      int codes = 0;
      for (int n = 0; n < 16; ++n) codes += byteAt(at++);
      if (codes > 256) return "JPEG Huffman table lists too many codes";
      at += static_cast<std::size_t>(codes);
      left -= 17 + codes;
    }
  }
  return nullptr;
}

DecodedPicture refusePicture(std::string why) {
  DecodedPicture p;
  p.error = std::move(why);
  return p;
}

}  // namespace

PictureHeader readPictureHeader(std::span<const unsigned char> bytes) {
  if (PictureHeader h = pngHeader(bytes); h.format != PictureFormat::None) return h;
  return jpegHeader(bytes);
}

DecodedPicture decodePicture(std::span<const unsigned char> bytes, const PictureLimits& limits) {
  if (bytes.empty()) return refusePicture("no picture data");
  if (bytes.size() > limits.maxBytes) return refusePicture("picture file too large");
  const PictureHeader header = readPictureHeader(bytes);
  if (header.format == PictureFormat::None) return refusePicture("not a PNG or JPEG picture");
  if (header.width > limits.maxSide || header.height > limits.maxSide ||
      static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height) > limits.maxPixels)
    return refusePicture("picture dimensions too large");
  if (header.format == PictureFormat::Png) {
    const std::size_t raw = pngRawBytes(bytes, header);
    if (raw == 0) return refusePicture("unsupported PNG colour type");
    if (const char* problem = pngDataProblem(bytes, raw)) return refusePicture(problem);
  } else if (const char* problem = jpegTablesProblem(bytes)) {
    return refusePicture(problem);
  }
  DecodedPicture out;
  int w = 0, h = 0;
  if (header.format == PictureFormat::Jpeg) {
    if (!net_detail::decodeJpeg(bytes, w, h, out.rgba)) return refusePicture("picture data is damaged");
  } else {
    int channels = 0;
    unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) return refusePicture("picture data is damaged");
    out.rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
  }
  if (w != header.width || h != header.height) return refusePicture("picture size differs from its header");
  out.ok = true;
  out.width = w;
  out.height = h;
  return out;
}

}  // namespace bd
