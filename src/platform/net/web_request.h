#pragma once
// Web requests for bytes and pictures, run on worker threads with size and time limits. The
// result is handed back to the main thread: a routine waits for it with co_await waitFor(...).
#include "platform/core/routine.h"

#include <memory>
#include <string>
#include <vector>

namespace bd {

struct WebResult : AsyncOperation {
  bool networkError = false;  // no connection, timeout, too large, bad address
  bool serverError = false;   // an HTTP status of 400 or more
  long status = 0;
  std::string errorText;
  std::vector<unsigned char> bytes;
};

struct WebLimits {
  std::size_t maxBytes = 16u << 20;
  long timeoutSeconds = 30;
};

class WebRequest {
 public:
  // Starts a GET on a worker thread. Only http and https addresses are fetched.
  static std::shared_ptr<WebResult> get(const std::string& url, WebLimits limits = {});
};

// Decodes PNG or JPEG bytes into RGBA (stb_image). False when the bytes are no picture.
bool decodePicture(const std::vector<unsigned char>& bytes, int& width, int& height, std::vector<unsigned char>& rgba);

// Unpacks a zip archive's files into a directory (no paths outside it). False on a bad archive.
bool unzipInto(const std::string& archive, const std::string& directory, std::string& error);

}  // namespace bd
