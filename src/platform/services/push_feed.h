#pragma once
// SPDX-License-Identifier: Apache-2.0
// Reading a topic's feed of push messages from a static web server, from a cursor. A feed is a
// folder of pages, push/<topic>/0.jsonl, 1.jsonl, ...: one message a line (a JSON object, with its
// "seq"), and a full page's last line {"next": P} leads on to page P. The cursor is the page and the
// byte offset read up to, so each poll asks for what follows it only:
//   GET push/<topic>/<page>.jsonl   Range: bytes=OFFSET-(OFFSET + kPollBytes - 1)
//                                   If-None-Match: the page's ETag, once everything of it is read
// 206 brings the next bytes, 304 / 416 / 404 mean nothing new, and a server that ignores ranges
// answers 200 with the whole page, of which the part past the offset is new. A poll asks for a
// bounded page of bytes, and a message line longer than kMaxMessageBytes is skipped with a log
// line, so one huge message can never hold back the ones after it. A message whose seq is not past
// the last one handed over is not handed over again.
#include "platform/net/web_request.h"
#include "platform/services/push_service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bd {

inline constexpr std::size_t kPollBytes = 64u << 10;
inline constexpr std::size_t kMaxPushMessageBytes = 16u << 10;

struct FeedRead {
  bool failed = false;
  std::string error;
  bool more = false;  // there may be more to read at once (a full range, or the next page)
  std::vector<PushMessage> messages;
  std::vector<std::string> logLines;
};

// The feed folder of a topic ("/topics/all" → "all"), or empty when the topic cannot name one.
std::string feedName(const std::string& topic);
// The request for what follows the cursor, under the services server's address `base`.
WebCall feedRequest(const std::string& base, const std::string& feed, const FeedCursor& cursor);
// Reads an answer to feedRequest and moves the cursor past what it consumed.
FeedRead readFeedAnswer(const std::string& feed, FeedCursor& cursor, const WebResult& answer);

}  // namespace bd
