// SPDX-License-Identifier: Apache-2.0
// What a services server answers, from a server that may say anything: the input's first line is
// the value of the answer's headers (Retry-After, Cache-Control, Content-Range, each read from it),
// the rest its body, read as a page of a push feed from a cursor part-way in. Every time read stays
// within its clamp, the cursor only moves forward and never past what arrived, and no message
// handed on is longer than a message may be.
#include "platform/net/http_headers.h"
#include "platform/services/push_feed.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  const std::string header = input.substr(0, nl);
  const std::string body = nl == std::string::npos ? std::string() : input.substr(nl + 1);

  const long wait = bd::http::parseRetryAfter(header, 1700000000);
  if (wait < -1 || wait > bd::http::kMaxServerWaitSeconds) __builtin_trap();
  const bd::http::CacheControl cc = bd::http::parseCacheControl(header);
  if (cc.maxAge < -1 || cc.maxAge > bd::http::kMaxAgeSeconds) __builtin_trap();
  bd::http::parseContentRange(header);

  for (long status : {200L, 206L}) {
    bd::FeedCursor cursor;
    cursor.offset = static_cast<std::int64_t>(size % 7);
    bd::WebResult answer;
    answer.status = status;
    answer.bytes.assign(body.begin(), body.end());
    answer.etag = "\"e\"";
    if (status == 206)
      answer.contentRange = "bytes " + std::to_string(cursor.offset) + "-" +
                            std::to_string(cursor.offset + static_cast<std::int64_t>(body.size()) - 1) + "/*";
    const std::int64_t before = cursor.offset;
    const bd::FeedRead read = bd::readFeedAnswer("all", cursor, answer);
    // A 206 brings bytes from the offset on, a 200 the whole page (a shorter one sends the cursor
    // back to its start, and a next page to that page's start).
    const std::int64_t limit = static_cast<std::int64_t>(body.size()) + (status == 206 ? before : 0);
    if (cursor.page == 0 && cursor.offset != 0 && (cursor.offset < before || cursor.offset > limit)) __builtin_trap();
    for (const bd::PushMessage& m : read.messages)
      if (m.from.size() > bd::kMaxPushMessageBytes) __builtin_trap();
  }
  return 0;
}
