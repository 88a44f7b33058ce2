#pragma once
// SPDX-License-Identifier: Apache-2.0
// Changes to UI objects for the screenshot tests, kept in a source file of their own: the UI
// model's header and the renderer's cannot share one.
#include <memory>
#include <string>

namespace bd {
class Texture2D;
namespace test {

// Gives the RawImage at `path` this texture; false when there is none.
bool setRawImageTexture(const std::string& path, std::shared_ptr<Texture2D> texture);

}  // namespace test
}  // namespace bd
