// SPDX-License-Identifier: Apache-2.0
#include "platform/render/art_cache.h"

#include "platform/core/installed.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/generated_art.h"

namespace bd::art {

namespace fs = std::filesystem;

namespace {

// Keeps painted textures and skies on disk so that later calls can read them instead of painting
// again. cachedTexture and cachedSky copy the folder and build text under the lock, try the file,
// and on a miss paint the picture and write it out. A file is accepted only when its header
// matches the build text, size and picture count, so changing the build text makes older files
// miss and be replaced. Without a folder both go straight to the painter.
constexpr char kMagic[8] = {'B', 'D', 'A', 'R', 'T', '0', '0', '1'};
// Only the art library's own names are kept, and only plain ones (letters, digits, '_'), so a name
// is always safe in a file name; anything else goes straight to the painter.
constexpr std::size_t kMaxName = 64;

// The lock covers both fields, so a reader gets a folder together with the build text set with it.
struct Settings {
  std::mutex lock;
  fs::path folder;
  std::string build;
};

Installed<Settings> g_settings;  // made by the engine

Settings& settings() { return *g_settings; }

bool plainName(std::string_view name, const std::vector<std::string>& known) {
  if (name.empty() || name.size() > kMaxName) return false;
  if (std::find(known.begin(), known.end(), name) == known.end()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The header: magic, the build's length and text, width, height, and how many pictures follow.
std::string header(const std::string& build, int width, int height, int count) {
  // kMagic has no closing zero, so its length must be passed.
  std::string h(kMagic, sizeof kMagic);
  const std::uint32_t fields[4] = {static_cast<std::uint32_t>(build.size()), static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height), static_cast<std::uint32_t>(count)};
  // The length comes before the text, so the header's size varies with the build: a text of 5
  // characters gives 8 + 4 + 5 + 12 = 29 bytes.
  h.append(reinterpret_cast<const char*>(&fields[0]), sizeof fields[0]);
  h += build;
  h.append(reinterpret_cast<const char*>(&fields[1]), sizeof fields[1] * 3);
  return h;
}

fs::path fileFor(const fs::path& folder, std::string_view kind, std::string_view name) {
  return folder / (std::string(kind) + "_" + std::string(name) + ".rgba");
}

// Reads `count` pictures of width x height; false unless the file is exactly what is expected.
bool readPictures(const fs::path& file, const std::string& build, int width, int height, std::vector<Picture*> out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string want = header(build, width, height, static_cast<int>(out.size()));
  std::string got(want.size(), '\0');
  // Comparing the whole header as bytes checks build, size and count at once; a file shorter than
  // the header fails the read.
  if (!in.read(got.data(), static_cast<std::streamsize>(got.size())) || got != want) return false;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  // A file that ends early returns false with some pictures already replaced, so the output counts
  // only when the result is true.
  for (Picture* p : out) {
    *p = Picture(width, height);
    if (!in.read(reinterpret_cast<char*>(p->rgba.data()), static_cast<std::streamsize>(bytes))) return false;
  }
  return in.peek() == std::char_traits<char>::eof();  // nothing more: not a longer file of another layout
}

void writePictures(const fs::path& folder, const fs::path& file, const std::string& build,
                   const std::vector<const Picture*>& pictures) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::path temp = file;
  // The data goes to a second name first, so a write that fails part way leaves no partial file
  // under the real one.
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return;  // a folder that cannot be written only costs the painting next time
    // The list must not be empty, and its pictures must share one size, since the header holds
    // only the first one's.
    const Picture& first = *pictures.front();
    const std::string h = header(build, first.width, first.height, static_cast<int>(pictures.size()));
    out.write(h.data(), static_cast<std::streamsize>(h.size()));
    for (const Picture* p : pictures)
      out.write(reinterpret_cast<const char*>(p->rgba.data()), static_cast<std::streamsize>(p->rgba.size()));
    if (!out.flush()) {
      out.close();
      fs::remove(temp, ec);
      return;
    }
  }
  // The stream was closed at the end of the block above, so the file is complete before it takes
  // its real name.
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
}

bool where(fs::path& folder, std::string& build) {
  Settings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  // Copies are handed out so that painting and disk work run without holding the lock.
  folder = s.folder;
  build = s.build;
  return !folder.empty();
}

}  // namespace

EnginePart enginePart() { return g_settings.make(); }

void setCacheFolder(const fs::path& folder, const std::string& build) {
  Settings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  s.folder = folder;
  s.build = build;
}

fs::path cacheFolder() {
  Settings& s = settings();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.folder;
}

bool cachedTexture(std::string_view name, Picture& out) {
  fs::path folder;
  std::string build;
  if (!where(folder, build) || !plainName(name, textureNames())) return makeTexture(name, out);
  const fs::path file = fileFor(folder, "texture", name);
  // Each texture has a size of its own: the header says which.
  std::ifstream probe(file, std::ios::binary);
  if (probe) {
    // Ends after the height, leaving out the picture count, so the last eight bytes are width and
    // height.
    std::string head(sizeof kMagic + 4 + build.size() + 8, '\0');
    if (probe.read(head.data(), static_cast<std::streamsize>(head.size()))) {
      std::uint32_t w = 0, h = 0;
      std::memcpy(&w, head.data() + head.size() - 8, 4);
      std::memcpy(&h, head.data() + head.size() - 4, 4);
      probe.close();
      // If the file's build text has another length, these bytes are not its size, and
      // readPictures then refuses the header. The limit bounds what a damaged file can make it
      // allocate: at most 8192 x 8192 x 4 = 268435456 bytes.
      if (w > 0 && h > 0 && w <= 8192 && h <= 8192 &&
          readPictures(file, build, static_cast<int>(w), static_cast<int>(h), {&out}))
        return true;
    }
  }
  if (!makeTexture(name, out)) return false;
  writePictures(folder, file, build, {&out});
  return true;
}

bool cachedSky(std::string_view name, CubemapPicture& out, int faceSize) {
  fs::path folder;
  std::string build;
  if (!where(folder, build) || !plainName(name, skyNames()) || faceSize <= 0) return makeSky(name, out, faceSize);
  // The face size is part of the name, so one sky in two sizes keeps two files; size 256 gives a
  // name starting with sky256_.
  const fs::path file = fileFor(folder, "sky" + std::to_string(faceSize), name);
  std::vector<Picture*> faces;
  for (Picture& f : out.faces) faces.push_back(&f);
  if (readPictures(file, build, faceSize, faceSize, faces)) {
    // readPictures fills only the faces, so the size is set here.
    out.size = faceSize;
    return true;
  }
  if (!makeSky(name, out, faceSize)) return false;
  // The faces go out in the order in which they are read back above.
  writePictures(folder, file, build, {&out.faces[0], &out.faces[1], &out.faces[2], &out.faces[3], &out.faces[4], &out.faces[5]});
  return true;
}

}  // namespace bd::art
