// SPDX-License-Identifier: Apache-2.0
#include "net_fixtures.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace bd::test {
namespace fs = std::filesystem;

namespace {
// Makes pictures and zip archives as bytes, and holds the file and waiting helpers of the net
// tests. The picture encoder hands over its output in pieces, which this callback appends to the
// vector passed as ctx; pngBomb instead assembles its chunks by hand from chunk and put32. zipOf
// goes through a temporary file named after the process, so two calls in one process must not
// overlap.
void appendTo(void* ctx, void* data, int size) {
  auto* out = static_cast<Bytes*>(ctx);
  auto* p = static_cast<unsigned char*>(data);
  out->insert(out->end(), p, p + size);
}
// Byte i is i * 37 modulo 256, so byte 7 is 259 - 256 = 3. The same size gives the same bytes,
// which lets a test compare a file with a second call's result.
Bytes pixels(int w, int h) {
  Bytes px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<unsigned char>((i * 37) & 0xff);
  return px;
}
// Highest byte first, as PNG requires: 16 becomes 0, 0, 0, 16.
void put32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}
void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  // The length counts the data alone, but the CRC covers type and data, so it starts here and runs
  // for data.size() + 4 bytes. An offset is kept because the inserts may move the buffer.
  const std::size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(png, static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(data.size() + 4))));
}
}  // namespace

Bytes pngOf(int w, int h) {
  Bytes out;
  const Bytes px = pixels(w, h);
  stbi_write_png_to_func(appendTo, &out, w, h, 4, px.data(), w * 4);
  return out;
}

Bytes pngOf(int w, int h, const Paint& paint) {
  Bytes px;
  px.reserve(static_cast<std::size_t>(w) * h * 3);
  // Rows on the outside: the encoder expects the top row first, each from left to right.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto c = paint(x, y);
      px.insert(px.end(), c.begin(), c.end());
    }
  Bytes out;
  stbi_write_png_to_func(appendTo, &out, w, h, 3, px.data(), w * 3);
  return out;
}

Bytes jpegOf(int w, int h) {
  Bytes out;
  const Bytes px = pixels(w, h);
  stbi_write_jpg_to_func(appendTo, &out, w, h, 4, px.data(), 90);
  return out;
}

Bytes pngBomb(std::size_t unpacked) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32(ihdr, 16);
  put32(ihdr, 16);
  // Eight bits per channel, RGBA, not interlaced. Such a 16×16 picture needs 16 * (1 + 64) = 1040
  // unpacked bytes, so whatever goes beyond that is surplus.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  const Bytes zeros(unpacked, 0);
  // The bound is the worst case, so compress2 has room enough; it writes the true length back into
  // size, and the resize below cuts the rest.
  uLongf size = compressBound(static_cast<uLong>(zeros.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9);
  packed.resize(size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

Bytes zipOf(const std::vector<ZipEntry>& entries) {
  const fs::path file = fs::temp_directory_path() / ("bd-zip-" + std::to_string(::getpid()) + ".zip");
  fs::remove(file);
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const ZipEntry& e : entries) {
    // The source only points at e.data, which libzip reads in zip_close, so the entries must stay
    // unchanged until then.
    zip_source_t* src = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    const zip_int64_t i = zip_file_add(z, e.name.c_str(), src, 0);
    // A source that was added belongs to the archive; only a refused one is freed here. Its entry,
    // for example a repeated name, is dropped without a message.
    if (i < 0) {
      zip_source_free(src);
      continue;
    }
    if (e.store) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    // The upper 16 bits hold the Unix mode, where S_IFLNK marks a link; the entry's data is then
    // its target.
    if (e.symlink)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
  }
  zip_close(z);
  std::ifstream in(file, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(file);
  return out;
}

void patch(Bytes& bytes, const std::string& from, const std::string& to) {
  // The bound is checked for `from` only, which is why both strings must have the same length.
  for (std::size_t i = 0; i + from.size() <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, from.data(), from.size()) == 0) std::memcpy(bytes.data() + i, to.data(), to.size());
}

Bytes filled(std::size_t n, unsigned char v) { return Bytes(n, v); }

// The process id keeps parallel runs apart; asking twice for one name within a process empties the
// first folder.
fs::path freshFolder(const std::string& name) {
  const fs::path p = fs::temp_directory_path() / ("bd-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

void writeFile(const fs::path& p, const Bytes& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, which NginxProcess::start takes as missing.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    // The deadline is looked at between steps only, so a step that blocks is not cut short.
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace bd::test
