// SPDX-License-Identifier: Apache-2.0
// Downloaded pictures: PNG and JPEG decode; anything else, anything too big, and data that would
// unpack past its declared size, chunks and tables that would overflow the decoder are refused
// before the decoder runs.
#include "net_fixtures.h"
#include "platform/net/picture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bd::test {
namespace {

TEST(Picture, PngAndJpegDecodeToTheirSize) {
  for (const auto& [bytes, w, h] : {std::tuple{pngOf(32, 24), 32, 24}, std::tuple{jpegOf(40, 30), 40, 30}}) {
    const DecodedPicture p = decodePicture(bytes);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.width, w);
    EXPECT_EQ(p.height, h);
    EXPECT_EQ(p.rgba.size(), static_cast<std::size_t>(w) * h * 4);
  }
}

Bytes withPngSize(std::uint32_t w, std::uint32_t h) {
  Bytes b = pngOf(8, 8);
  for (int i = 0; i < 4; ++i) {
    b[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
    b[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
  }
  return b;
}

Bytes jpegWithSize(int w, int h) {
  Bytes b = jpegOf(8, 8);
  for (std::size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      b[i + 5] = static_cast<unsigned char>(h >> 8);
      b[i + 6] = static_cast<unsigned char>(h);
      b[i + 7] = static_cast<unsigned char>(w >> 8);
      b[i + 8] = static_cast<unsigned char>(w);
      break;
    }
  return b;
}

Bytes cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// The signature and header of a real PNG, then a data chunk of no bytes and nothing after it.
Bytes emptyDataChunk() {
  Bytes b = cut(pngOf(4, 4), 33);
  for (char c : {'\0', '\0', '\0', '\0', 'I', 'D', 'A', 'T'}) b.push_back(static_cast<unsigned char>(c));
  return b;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A JPEG whose first Huffman table lists 400 codes, past the 256 a table holds.
Bytes jpegWithAnOverfullHuffmanTable() {
  Bytes b = jpegOf(8, 8);
  for (std::size_t i = 2; i + 21 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC4) {
      b[i + 5 + 14] = 200;  // the counts of 15- and 16-bit codes
      b[i + 5 + 15] = 200;
      break;
    }
  return b;
}

// The same table behind a stray byte between two segments, which the decoder skips.
Bytes jpegWithAnOverfullTableAfterAStrayByte() {
  Bytes b = jpegWithAnOverfullHuffmanTable();
  for (std::size_t i = 2; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC4) {
      b.insert(b.begin() + static_cast<std::ptrdiff_t>(i), 0x00);
      break;
    }
  return b;
}

// A whole PNG with a chunk after its image data that claims a gigabyte the file does not hold:
// before its end (so the file ends in IEND), or as the file's last bytes, cut after its type.
Bytes pngWithAnOversizedLaterChunk(bool atTheEnd) {
  Bytes b = pngOf(8, 8);
  const Bytes bogus = {0x40, 0x00, 0x00, 0x00, 'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0x60};
  if (atTheEnd) {
    b.resize(b.size() - 12);  // without IEND
    b.insert(b.end(), bogus.begin(), bogus.begin() + 9);
  } else {
    b.insert(b.end() - 12, bogus.begin(), bogus.end());
  }
  return b;
}

TEST(Picture, HostileInputsAreRefusedWithAReason) {
  const struct {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"a 19-byte PNM header that crashes a decoder with every format", text("P55 5555555 55552\"\""), "not a PNG or JPEG"},
      {"a GIF", text("GIF89a\x01\x00\x01\x00\x80\x00\x00"), "not a PNG or JPEG"},
      {"text", text("<html>not found</html>"), "not a PNG or JPEG"},
      {"nothing", Bytes{}, "no picture data"},
      {"a PNG header claiming 100000 x 100000", withPngSize(100000, 100000), "dimensions too large"},
      {"a PNG header claiming 4096 x 4096 (past the pixel cap)", withPngSize(4096, 4096), "dimensions too large"},
      {"a JPEG header claiming 60000 x 60000", jpegWithSize(60000, 60000), "dimensions too large"},
      {"a 16 x 16 PNG whose data unpacks to 20 MB", pngBomb(20u << 20), "does not match its dimensions"},
      {"a PNG cut after its header", cut(pngOf(64, 64), 40), "damaged"},
      {"a PNG with a later chunk longer than the file", pngWithAnOversizedLaterChunk(false), "runs past the end"},
      {"a PNG that ends in the header of a chunk longer than the file", pngWithAnOversizedLaterChunk(true),
       "runs past the end"},
      {"a JPEG with a Huffman table of 400 codes", jpegWithAnOverfullHuffmanTable(), "too many codes"},
      {"the same table behind a stray byte", jpegWithAnOverfullTableAfterAStrayByte(), "too many codes"},
      {"a PNG whose first data chunk is empty and cut short", emptyDataChunk(), "damaged"},
  };
  for (const auto& c : cases) {
    const DecodedPicture p = decodePicture(c.bytes);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.what << ": " << p.error;
    EXPECT_TRUE(p.rgba.empty()) << c.what;
  }
}

TEST(Picture, AFileLargerThanTheByteCapIsRefusedUnread) {
  PictureLimits small;
  small.maxBytes = 100;
  const DecodedPicture p = decodePicture(pngOf(64, 64), small);
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.error, "picture file too large");
}

}  // namespace
}  // namespace bd::test
