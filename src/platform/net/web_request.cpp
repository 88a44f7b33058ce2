// SPDX-License-Identifier: Apache-2.0
#include "platform/net/web_request.h"

#include "platform/core/main_thread.h"
#include "platform/net/http_cache.h"
#include "platform/net/workers.h"

#include <curl/curl.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace bd {
namespace {

// Runs HTTP transfers on a small pool of threads and hands each outcome to the main thread. A
// request is counted, queued, and carried out by perform into a staged copy that only the worker
// touches; publish then posts the step that moves it into the caller's result. The cache is
// consulted inside perform, so performOnce deals with curl alone. The pool, its stop flag and the
// in-flight count live in one WebClient, which also carries the jobs handed to net_workers::run.
constexpr int kWebWorkers = 4;

// The workers and their queue. Made on the first request and stopped at exit: a transfer under
// way is aborted through curl's progress callback, so quitting never waits on a slow server.
class WebClient {
 public:
  static WebClient& get() {
    static WebClient client;
    return client;
  }

  // The threads are started under the same lock as the queue, so two first callers cannot both
  // start a pool. Jobs are taken in the order they were submitted, but several run at once and may
  // finish in another order.
  void submit(std::function<void()> job) {
    {
      std::lock_guard lock(m_mutex);
      m_jobs.push_back(std::move(job));
      if (m_threads.empty())
        for (int i = 0; i < kWebWorkers; ++i) m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
  }

  bool stopping() const { return m_stop.load(); }
  std::atomic<int> inFlight{0};

  // The flag is set under the mutex so that a worker about to sleep cannot miss the wake-up.
  // Queued jobs are dropped, running ones are waited for, and the joins must come before the mutex
  // and queue they use are destroyed.
  ~WebClient() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      m_jobs.clear();
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
  }

 private:
  WebClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        // Tested before the queue is touched: on stopping the queue may be empty, and front()
        // would then be invalid.
        if (m_stop) return;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      // Runs with the lock released, so a long transfer does not keep others from submitting or
      // taking jobs.
      job();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  std::vector<std::thread> m_threads;
  std::atomic<bool> m_stop{false};
};

struct CurlTransfer {
  WebResult* out = nullptr;
  std::size_t limit = 0;
  bool tooLarge = false;
};

std::size_t curlOnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<CurlTransfer*>(user);
  const std::size_t n = size * count;
  // A body of exactly the limit passes: with a limit of 100 and 90 bytes held, a chunk of 10 is
  // kept and one of 11 is refused. The flag is needed because curl reports the refusal only as a
  // general write error.
  if (t->out->bytes.size() + n > t->limit) {
    t->tooLarge = true;
    return 0;  // stops the transfer
  }
  t->out->bytes.insert(t->out->bytes.end(), data, data + n);
  return n;
}

int curlOnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return WebClient::get().stopping() ? 1 : 0;  // non-zero aborts
}

std::size_t curlOnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* out = static_cast<WebResult*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  std::string value;
  if (line.rfind("HTTP/", 0) == 0) {  // a new answer (after a redirect): forget the last one's
    out->retryAfterSeconds = -1;
    out->etag.clear();
    out->lastModified.clear();
    out->contentRange.clear();
    out->cacheControl = {};
  } else if (http::headerIs(line, "Retry-After", value)) {
    out->retryAfterSeconds = http::parseRetryAfter(value, wallClockMs() / 1000);
  } else if (http::headerIs(line, "ETag", value)) {
    out->etag = value.substr(0, 256);
  } else if (http::headerIs(line, "Last-Modified", value)) {
    out->lastModified = value.substr(0, 128);
  } else if (http::headerIs(line, "Content-Range", value)) {
    out->contentRange = value.substr(0, 128);
  } else if (http::headerIs(line, "Cache-Control", value)) {
    out->cacheControl = http::parseCacheControl(value);
  }
  // Unknown headers count as consumed too; any other return value would make curl fail the
  // transfer.
  return n;
}

// Zero or negative seconds become 1 ms, because curl does not read a timeout of 0 as "at once".
// 2.5 seconds gives 2500.
long curlMillis(double seconds) { return seconds <= 0 ? 1L : static_cast<long>(seconds * 1000.0); }

// Every result completes through the main thread's queue, a request refused at once too.
void publish(std::shared_ptr<WebResult> result, std::shared_ptr<WebResult> staged) {
  // The order matters: the data is in place before isDone is set, and the count drops before
  // whenDone runs, so a callback that asks inFlight() no longer finds its own request in it.
  // whenDone is read here, not at the start, which is why it can be set after the request has
  // begun.
  main_thread::post([result = std::move(result), staged = std::move(staged)] {
    result->adopt(*staged);
    result->progress = 1.0f;
    result->isDone = true;
    WebClient::get().inFlight--;
    if (result->whenDone) result->whenDone(*result);
  });
}

}  // namespace

// Moves the body out, so staged is spent afterwards. An override has to call this as well, or the
// status, errors and bytes never reach the caller's result.
void WebResult::adopt(WebResult& staged) {
  bytes = std::move(staged.bytes);
  status = staged.status;
  retryAfterSeconds = staged.retryAfterSeconds;
  networkError = staged.networkError;
  serverError = staged.serverError;
  errorText = staged.errorText;
  error = staged.errorText;
  etag = staged.etag;
  lastModified = staged.lastModified;
  contentRange = staged.contentRange;
  cacheControl = staged.cacheControl;
  fromCache = staged.fromCache;
  notModified = staged.notModified;
}

// Counts the request before checking the address, since publish lowers the count on both routes. A
// refused address never reaches a worker and skips afterTransfer. The two results must be separate
// objects: the worker writes one while the main thread may be reading the other.
void WebRequest::start(WebCall call, std::shared_ptr<WebResult> result, std::shared_ptr<WebResult> staged) {
  WebClient& client = WebClient::get();
  client.inFlight++;
  if (!isWebAddress(call.url)) {
    staged->networkError = true;
    staged->errorText = call.url.empty() ? "No address to ask" : "Unsupported address";
    publish(std::move(result), std::move(staged));
    return;
  }
  client.submit([result = std::move(result), staged = std::move(staged), call = std::move(call)]() mutable {
    perform(call, *staged);
    staged->afterTransfer();
    // When the program is ending nothing is posted, so the result stays not done and the count is
    // not lowered.
    if (WebClient::get().stopping()) return;
    publish(std::move(result), std::move(staged));
  });
}

bool WebRequest::isWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

int WebRequest::inFlight() { return WebClient::get().inFlight.load(); }

namespace {

void performOnce(const WebCall& call, WebResult& out) {
  WebClient::get();  // curl's global set-up happens once, before any handle
  CurlTransfer t{&out, call.limits.maxBytes, false};
  CURL* c = curl_easy_init();
  if (!c) {
    out.networkError = true;
    out.errorText = "Cannot start a request";
    return;
  }
  // Starts zeroed so that an empty first character later shows that curl wrote no message. It has
  // to outlive the transfer, as curl keeps the pointer.
  char buffer[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  curl_easy_setopt(c, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, curlMillis(call.limits.timeoutSeconds));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, curlMillis(call.limits.connectSeconds));
  // Keeps curl from using signals for its timeouts, which does not work with transfers on several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Without this curl never calls the progress function, and stopping could not abort a transfer.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, curlOnProgress);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, curlOnData);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, curlOnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &out);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, buffer);
  // Lets curl refuse early when the server declares a length over the limit; curlOnData catches
  // bodies whose length was not declared.
  if (call.limits.maxBytes > 0)
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call.limits.maxBytes));
  if (call.method == "POST" || call.method == "PUT") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // Only the method word changes; the body is still sent the way a POST sends it.
    if (call.method == "PUT") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PUT");
    // curl does not copy the body, so the call must live until the transfer ends. The size is
    // given separately, so a body may contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    const std::string type = "Content-Type: " + (call.contentType.empty() ? "application/octet-stream" : call.contentType);
    headers = curl_slist_append(headers, type.c_str());
    headers = curl_slist_append(headers, "Expect:");  // the body goes at once, not after a wait for 100
  }
  for (const std::string& h : call.headers) headers = curl_slist_append(headers, h.c_str());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  const CURLcode rc = curl_easy_perform(c);
  // Read even when the transfer failed, so a response cut off for its size still reports its
  // status.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
  if (rc != CURLE_OK) {
    out.networkError = true;
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
      out.errorText = "Response is too large";
    else if (rc == CURLE_UNSUPPORTED_PROTOCOL)
      out.errorText = "Redirected to an unsupported address";
    else
      out.errorText = buffer[0] ? buffer : curl_easy_strerror(rc);
    // A partial body is not handed on, while an HTTP error below keeps the body the server sent
    // with it.
    out.bytes.clear();
  } else if (out.status >= 400) {
    out.serverError = true;
    out.errorText = "HTTP/1.1 " + std::to_string(out.status);
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
}

}  // namespace

// Takes one of three routes: straight to curl without a cache folder or for a method other than
// GET, from a fresh entry with no request, or through a request that carries the kept entry's
// validators.
void WebRequest::perform(const WebCall& call, WebResult& out) {
  if (call.cacheFolder.empty() || call.method != "GET") return performOnce(call, out);
  HttpCache cache(call.cacheFolder);
  std::optional<CachedAnswer> kept = cache.find(call.url);
  const std::int64_t now = wallClockMs();
  if (kept && kept->fresh(now) && kept->body.size() <= call.limits.maxBytes) {
    out.status = 200;
    out.bytes = std::move(kept->body);
    out.etag = kept->etag;
    out.lastModified = kept->lastModified;
    out.fromCache = true;
    return;
  }
  WebCall conditional = call;
  if (kept && !kept->etag.empty()) conditional.headers.push_back("If-None-Match: " + kept->etag);
  if (kept && !kept->lastModified.empty()) conditional.headers.push_back("If-Modified-Since: " + kept->lastModified);
  performOnce(conditional, out);
  if (out.networkError || out.serverError) return;
  // A 304 is below 400, so it gets past the error check. The entry's age restarts from now under
  // this answer's cache rules, and its ETag changes only if a new one came. The caller sees status
  // 200 with the kept body, and notModified tells the difference.
  if (out.status == 304 && kept) {
    kept->receivedMs = wallClockMs();
    kept->maxAge = out.cacheControl.maxAge;
    kept->noCache = out.cacheControl.noCache;
    if (!out.etag.empty()) kept->etag = out.etag;
    cache.confirm(*kept);
    out.status = 200;
    out.bytes = std::move(kept->body);
    out.notModified = true;
    return;
  }
  // An answer is worth keeping only if it can be used again: it needs a validator for a later
  // conditional request, or a lifetime above zero. A 200 with neither ETag nor Last-Modified and a
  // max age of 0 is not stored, and no-store rules out the rest.
  const bool keepable = out.status == 200 && !out.cacheControl.noStore &&
                        (!out.etag.empty() || !out.lastModified.empty() || out.cacheControl.maxAge > 0);
  if (keepable)
    cache.store(CachedAnswer{call.url, out.etag, out.lastModified, wallClockMs(), out.cacheControl.maxAge,
                             out.cacheControl.noCache, out.bytes});
}

std::shared_ptr<WebResult> WebRequest::get(const std::string& url, WebLimits limits, std::filesystem::path cacheFolder) {
  auto result = std::make_shared<WebResult>();
  start(WebCall{url, "GET", {}, {}, limits, {}, std::move(cacheFolder)}, result, std::make_shared<WebResult>());
  return result;
}

std::shared_ptr<WebResult> WebRequest::send(WebCall call) {
  auto result = std::make_shared<WebResult>();
  start(std::move(call), result, std::make_shared<WebResult>());
  return result;
}

std::shared_ptr<WebResult> WebRequest::post(const std::string& url, std::string body, std::string contentType,
                                            WebLimits limits) {
  auto result = std::make_shared<WebResult>();
  start(WebCall{url, "POST", std::move(body), std::move(contentType), limits}, result, std::make_shared<WebResult>());
  return result;
}

}  // namespace bd

namespace bd::net_workers {

// These jobs share the four threads with the transfers, so a long one delays requests, and
// inFlight() does not count them.
void run(std::function<void()> job) { WebClient::get().submit(std::move(job)); }
bool stopping() { return WebClient::get().stopping(); }

}  // namespace bd::net_workers
