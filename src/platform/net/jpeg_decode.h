#pragma once
// SPDX-License-Identifier: Apache-2.0
// JPEG pictures through libjpeg-turbo, a decoder that is kept up to date and fuzzed for hostile
// input; the small decoder behind PNG pictures misreads hostile JPEGs (tables written past their
// end, codes read far outside them). Internal to platform/net: decodePicture() checks the header
// and the size first.
#include <span>
#include <vector>

namespace bd::net_detail {

// Decodes to 8-bit RGBA rows; false (with nothing in `rgba`) for anything it cannot decode.
bool decodeJpeg(std::span<const unsigned char> bytes, int& width, int& height, std::vector<unsigned char>& rgba);

}  // namespace bd::net_detail
