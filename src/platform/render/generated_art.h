#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's surface textures and skies, made as data at load time so no picture is shipped or
// downloaded. Every name always gives the same picture.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/image.h"

namespace bd::art {

// "white", "checker", "asphalt", "grass", "concrete", "wood", "stars", "kerb", "rock", "sand",
// and the scenery's atlases: "facade" and "facade_night" (four wall colours with windows, by day
// and by night), "foliage" (leaves and bark), "lamp" and "lamp_night" (a street lamp's post and
// head).
const std::vector<std::string>& textureNames();
// False (and `out` left empty) for a name not in textureNames().
bool makeTexture(std::string_view name, Picture& out);

// "sky_day", "sky_dusk", "sky_night_city", "sky_space".
const std::vector<std::string>& skyNames();
// Six faces of faceSize x faceSize pixels. False for a name not in skyNames().
bool makeSky(std::string_view name, CubemapPicture& out, int faceSize = 256);

}  // namespace bd::art
