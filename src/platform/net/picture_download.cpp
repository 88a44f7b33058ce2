#include "platform/net/picture_download.h"

#include "platform/core/main_thread.h"
#include "platform/net/workers.h"

namespace bd {

std::shared_ptr<PictureDownload> downloadPicture(const std::string& url, WebLimits limits, PictureLimits pictureLimits) {
  auto result = std::make_shared<PictureDownload>();
  net_workers::run([result, url, limits, pictureLimits] {
    auto staged = std::make_shared<PictureDownload>();
    if (!WebRequest::isWebAddress(url)) {
      staged->networkError = true;
      staged->errorText = "Unsupported address";
    } else {
      WebRequest::perform(WebCall{url, "GET", {}, {}, limits}, *staged);
    }
    if (!staged->networkError && !staged->serverError) staged->picture = decodePicture(staged->bytes, pictureLimits);
    if (net_workers::stopping()) return;
    main_thread::post([result, staged] {
      auto whenDone = std::move(result->whenDone);
      static_cast<WebResult&>(*result) = static_cast<WebResult&>(*staged);
      result->picture = std::move(staged->picture);
      result->progress = 1.0f;
      result->isDone = true;
      result->error = result->errorText;
      if (whenDone) whenDone(*result);
    });
  });
  return result;
}

}  // namespace bd
