#pragma once
// SPDX-License-Identifier: Apache-2.0
// A picture fetched and decoded off the main thread: the bytes come through the web client, the
// decoding through decodePicture on the same worker, and both results complete together on the
// main thread.
#include "platform/net/picture.h"
#include "platform/net/web_request.h"

namespace bd {

struct PictureDownload : WebResult {
  DecodedPicture picture;  // ok when the bytes were an acceptable picture
  PictureLimits pictureLimits;

  void afterTransfer() override;
  void adopt(WebResult& staged) override;
};

// With a cache folder, the download goes through the game's HTTP cache (http_cache.h).
std::shared_ptr<PictureDownload> downloadPicture(const std::string& url, WebLimits limits = {8u << 20, 30.0, 10.0},
                                                 PictureLimits pictureLimits = {}, std::filesystem::path cacheFolder = {});

}  // namespace bd
