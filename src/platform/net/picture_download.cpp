// SPDX-License-Identifier: Apache-2.0
#include "platform/net/picture_download.h"

namespace bd {

// Decodes the bytes on the worker, into the staged copy, then moves the picture to the caller's
// result on the main thread. Only the staged copy is given the caller's picture limits, because
// that is the one that decodes.
void PictureDownload::afterTransfer() {
  if (!networkError && !serverError) picture = decodePicture(bytes, pictureLimits);
}

void PictureDownload::adopt(WebResult& staged) {
  WebResult::adopt(staged);
  // The cast holds because downloadPicture makes both objects PictureDownloads.
  picture = std::move(static_cast<PictureDownload&>(staged).picture);
}

std::shared_ptr<PictureDownload> downloadPicture(const std::string& url, WebLimits limits, PictureLimits pictureLimits,
                                                 std::filesystem::path cacheFolder) {
  auto result = std::make_shared<PictureDownload>();
  auto staged = std::make_shared<PictureDownload>();
  staged->pictureLimits = pictureLimits;
  WebRequest::start(WebCall{url, "GET", {}, {}, limits, {}, std::move(cacheFolder)}, result, staged);
  return result;
}

}  // namespace bd
