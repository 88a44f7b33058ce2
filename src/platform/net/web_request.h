#pragma once
// SPDX-License-Identifier: Apache-2.0
// Web requests for bytes and pictures over HTTP and HTTPS (libcurl), with size and time limits.
// Transfers run on a few worker threads owned by the client; the result is published on the main
// thread through its queue, so a routine waits for it with co_await waitFor(...) and a scene object
// never sees a half-written result. Only http:// and https:// are fetched, redirects included: a
// redirect to file://, ftp:// or anything else fails the request. A GET given a cache folder goes
// through the game's HTTP cache (http_cache.h): a fresh document costs no request, a stale one a
// conditional request, and an unchanged one a 304.
#include "platform/core/routine.h"
#include "platform/net/http_headers.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bd {

struct WebResult : AsyncOperation {
  virtual ~WebResult() = default;
  bool networkError = false;  // no connection, timeout, too large, bad address or redirect
  bool serverError = false;   // an HTTP status of 400 or more
  long status = 0;            // the HTTP status, 0 when none arrived
  long retryAfterSeconds = -1;  // the server's Retry-After, clamped (http_headers.h); -1 when none
  // What the answer said about itself (the last answer's, after redirects).
  std::string etag, lastModified, contentRange;
  http::CacheControl cacheControl;
  bool fromCache = false;    // answered by a fresh entry of the cache, without a request
  bool notModified = false;  // the server answered 304 and the cache gave the body
  std::string errorText;
  std::vector<unsigned char> bytes;
  std::string text() const { return std::string(bytes.begin(), bytes.end()); }
  // Runs on the main thread once the result is published (set it on the main thread, right after
  // starting the request).
  std::function<void(WebResult&)> whenDone;

  // A result that needs more work off the main thread (a picture to decode) does it here, on the
  // worker, in the copy the worker fills once the transfer has ended.
  virtual void afterTransfer() {}
  // Takes over what the worker's copy holds, on the main thread.
  virtual void adopt(WebResult& staged);
};

struct WebLimits {
  std::size_t maxBytes = 16u << 20;  // a body past this fails the request
  double timeoutSeconds = 30.0;      // the whole transfer
  double connectSeconds = 10.0;
};

// What a worker thread hands to curl: a GET, or a POST or PUT with a body.
struct WebCall {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::string contentType;
  WebLimits limits;
  std::vector<std::string> headers;    // more request headers, "Name: value"
  std::filesystem::path cacheFolder;  // a GET through the HTTP cache kept there; empty: none
};

class WebRequest {
 public:
  // Starts a GET on a worker thread; the result completes on the main thread.
  static std::shared_ptr<WebResult> get(const std::string& url, WebLimits limits = {},
                                        std::filesystem::path cacheFolder = {});
  // Starts a POST of `body` on a worker thread.
  static std::shared_ptr<WebResult> post(const std::string& url, std::string body, std::string contentType,
                                         WebLimits limits = {});
  // Starts `call` (any method) on a worker thread.
  static std::shared_ptr<WebResult> send(WebCall call);
  // Starts `call` for a result of a kind of its own: the worker fills `staged` and runs its
  // afterTransfer(), then `result` adopts it on the main thread.
  static void start(WebCall call, std::shared_ptr<WebResult> result, std::shared_ptr<WebResult> staged);
  // Runs a call at once on the calling thread and fills `out` (worker threads of other services
  // only: it blocks until the transfer ends or its limits stop it). Does not mark `out` done.
  static void perform(const WebCall& call, WebResult& out);
  // True for an http:// or https:// address.
  static bool isWebAddress(const std::string& url);
  // Requests started and not yet published (tests and benchmarks wait on it).
  static int inFlight();
};

}  // namespace bd
