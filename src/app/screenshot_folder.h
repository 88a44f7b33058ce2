#pragma once
// SPDX-License-Identifier: Apache-2.0
// Where the screenshot key (F12) writes its pictures: the user's pictures folder,
// $XDG_PICTURES_DIR when it names a folder by an absolute path, else ~/Pictures, made when it is
// missing; each picture under the moment's name, "busdrive-20240601-183005.png", with "-2", "-3",
// ... when that is taken.
#include <ctime>
#include <filesystem>

namespace bd {

// Empty when there is neither a usable $XDG_PICTURES_DIR nor a home folder.
std::filesystem::path picturesFolder();
// A file in `folder` (made when missing) for a picture taken at `now`; empty when the folder
// cannot be made.
std::filesystem::path nextScreenshotFile(const std::filesystem::path& folder, const std::tm& now);

}  // namespace bd
