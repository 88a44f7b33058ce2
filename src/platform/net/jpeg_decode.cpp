// SPDX-License-Identifier: Apache-2.0
#include "platform/net/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first

#include <jpeglib.h>

namespace bd::net_detail {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back to
// decodeJpeg. Nothing between the jump and its target owns anything but the library's state.
struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void failed(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->back, 1); }
void quiet(j_common_ptr) {}  // warnings about odd but readable data are not logged

}  // namespace

bool decodeJpeg(std::span<const unsigned char> bytes, int& width, int& height, std::vector<unsigned char>& rgba) {
  jpeg_decompress_struct info{};
  Failure failure{};
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = failed;
  failure.manager.output_message = quiet;
  if (setjmp(failure.back)) {
    jpeg_destroy_decompress(&info);
    rgba.clear();
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  rgba.assign(stride * info.output_height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgba.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace bd::net_detail
