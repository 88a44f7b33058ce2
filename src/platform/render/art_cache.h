#pragma once
// SPDX-License-Identifier: Apache-2.0
// Generated art kept on disk between runs: a sky takes tens to hundreds of milliseconds to paint
// and a surface texture about ten, but reads back from a file in about one. Each file holds one
// picture (or the six faces of a sky) as raw RGBA rows after a header naming what it is and the
// build that painted it; a file of another build, of the wrong size or cut short is painted again
// and written over. Without a folder set (tests, a data folder that cannot be written) the art
// is painted every time, as before. Writes go to a temporary file renamed into place, so a crash
// mid-write never leaves half a picture behind.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/render/image.h"

namespace bd {
class EnginePart;
}

namespace bd::art {

// The cache's folder and build, made by the engine.
EnginePart enginePart();

// Where the pictures are kept and the build they must come from; an empty folder turns the cache off.
void setCacheFolder(const std::filesystem::path& folder, const std::string& build);
std::filesystem::path cacheFolder();

// As makeTexture / makeSky, read from the folder when a good copy is there and written to it after
// painting otherwise.
bool cachedTexture(std::string_view name, Picture& out);
bool cachedSky(std::string_view name, CubemapPicture& out, int faceSize = 256);

}  // namespace bd::art
