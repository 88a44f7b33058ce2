#include "platform/net/web_request.h"

#include "platform/core/main_thread.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace bd {
namespace {

struct Transfer {
  std::vector<unsigned char> bytes;
  std::size_t limit = 0;
  bool tooLarge = false;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->bytes.size() + n > t->limit) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->bytes.insert(t->bytes.end(), data, data + n);
  return n;
}

void ensureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::shared_ptr<WebResult> WebRequest::get(const std::string& url, WebLimits limits) {
  auto result = std::make_shared<WebResult>();
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    result->networkError = true;
    result->errorText = "Unsupported address";
    result->progress = 1.0f;
    result->isDone = true;
    return result;
  }
  ensureCurl();
  std::thread([result, url, limits] {
    Transfer t;
    t.limit = limits.maxBytes;
    long status = 0;
    std::string error;
    bool network = false;
    if (CURL* c = curl_easy_init()) {
      char buffer[CURL_ERROR_SIZE] = {0};
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.timeoutSeconds);
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
      curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
      const CURLcode rc = curl_easy_perform(c);
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
      if (rc != CURLE_OK) {
        network = true;
        error = t.tooLarge ? "Response is too large" : (buffer[0] ? buffer : curl_easy_strerror(rc));
      }
      curl_easy_cleanup(c);
    } else {
      network = true;
      error = "Cannot start a request";
    }
    // The result is read on the main thread; publish it there.
    main_thread::post([result, t = std::move(t), status, error, network]() mutable {
      result->bytes = std::move(t.bytes);
      result->status = status;
      result->networkError = network;
      result->serverError = !network && status >= 400;
      result->errorText = network ? error : (status >= 400 ? "HTTP/1.1 " + std::to_string(status) : "");
      result->progress = 1.0f;
      result->isDone = true;
    });
  }).detach();
  return result;
}

}  // namespace bd
