// SPDX-License-Identifier: Apache-2.0
#include "platform/services/push_feed.h"

#include "platform/core/log.h"
#include "platform/net/http_headers.h"

#include <nlohmann/json.hpp>

namespace bd {

// Turns a topic into a feed name, builds the ranged request for what follows a cursor, and reads
// the answer into messages while moving that cursor. The caller sends the request and passes the
// same cursor to readFeedAnswer(), which splits the bytes into lines for readLine(). Log lines and
// errors are returned in FeedRead, so nothing here logs or fires events. The name becomes one path
// segment of the address, hence no "/" and no leading ".".
std::string feedName(const std::string& topic) {
  std::string name = topic.rfind("/topics/", 0) == 0 ? topic.substr(8) : topic;
  if (name.empty() || name.size() > 100 || name.front() == '.') return {};
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '~') return {};
  return name;
}

WebCall feedRequest(const std::string& base, const std::string& feed, const FeedCursor& cursor) {
  WebCall call;
  call.url = base + "/push/" + feed + "/" + std::to_string(cursor.page) + ".jsonl";
  call.limits = WebLimits{1u << 20, 10.0, 5.0};  // a server without ranges sends the whole page
  // Both ends of a range are inclusive: offset 1000 asks for bytes 1000-66535, which is 65536
  // bytes.
  call.headers.push_back("Range: bytes=" + std::to_string(cursor.offset) + "-" +
                         std::to_string(cursor.offset + static_cast<std::int64_t>(kPollBytes) - 1));
  if (!cursor.etag.empty()) call.headers.push_back("If-None-Match: " + cursor.etag);
  return call;
}

namespace {

void readLine(const std::string& feed, std::string_view line, FeedCursor& cursor, FeedRead& out, int& nextPage) {
  if (line.size() > kMaxPushMessageBytes) {
    out.logLines.push_back("Push message skipped: " + std::to_string(line.size()) + " bytes, more than " +
                           std::to_string(kMaxPushMessageBytes) + " (feed " + feed + ", page " +
                           std::to_string(cursor.page) + ")");
    return;
  }
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) {
    out.logLines.push_back("Push message skipped: a line that is not a JSON object (feed " + feed + ", page " +
                           std::to_string(cursor.page) + ")");
    return;
  }
  if (const auto next = j.find("next"); next != j.end()) {
    // The next page must have a higher number than this one, so pages cannot lead round in a
    // circle; the upper bound keeps the value within an int. Any other "next" is ignored, and the
    // line is not a message either way.
    if (next->is_number_integer() && next->get<long long>() > cursor.page && next->get<long long>() < 100000000)
      nextPage = static_cast<int>(next->get<long long>());
    return;
  }
  // A message without an integer "seq" cannot be recognised as a repeat and is handed over
  // whenever it is read.
  if (const auto seq = j.find("seq"); seq != j.end() && seq->is_number_integer()) {
    if (seq->get<long long>() <= cursor.lastSeq) return;  // handed over already
    cursor.lastSeq = seq->get<long long>();
  }
  out.messages.push_back(pushMessageFromJson(j));
}

}  // namespace

FeedRead readFeedAnswer(const std::string& feed, FeedCursor& cursor, const WebResult& answer) {
  FeedRead out;
  if (answer.status == 304 || answer.status == 404 || answer.status == 416) return out;  // nothing new
  std::string_view data(reinterpret_cast<const char*>(answer.bytes.data()), answer.bytes.size());
  std::int64_t total = -1;
  if (answer.status == 206) {
    const http::ContentRange range = http::parseContentRange(answer.contentRange);
    // On a mismatch the cursor stays where it was, so the same bytes are asked for again.
    if (!range.valid || range.first != cursor.offset || range.last - range.first + 1 != static_cast<std::int64_t>(data.size()))
      return out.failed = true, out.error = "the server's range is not the one asked for", out;
    total = range.total;
    // A full range always moves the cursor, since kPollBytes is larger than kMaxPushMessageBytes:
    // it holds either a line end or an unfinished line long enough to be skipped.
    out.more = data.size() >= kPollBytes;
  } else if (answer.status == 200 && !answer.networkError) {
    if (static_cast<std::int64_t>(data.size()) < cursor.offset) {
      // The page is shorter than what was read of it: it was replaced. Read it again from its start.
      out.logLines.push_back("Push feed " + feed + ": page " + std::to_string(cursor.page) + " was replaced; reading it again");
      // lastSeq is kept, so messages of the replaced page that carry a "seq" already handed over
      // are not delivered twice.
      cursor.offset = 0;
      cursor.etag.clear();
      cursor.skipping = false;
      out.more = true;
      return out;
    }
    total = static_cast<std::int64_t>(data.size());
    // With offset 1000 and a page of 5000 bytes, the last 4000 are new.
    data.remove_prefix(static_cast<std::size_t>(cursor.offset));
  } else {
    out.failed = true;
    out.error = answer.errorText.empty() ? "HTTP " + std::to_string(answer.status) : answer.errorText;
    return out;
  }

  std::size_t pos = 0;
  int nextPage = -1;
  while (pos < data.size() && nextPage < 0) {
    const std::size_t nl = data.find('\n', pos);
    if (nl == std::string_view::npos) {
      const std::size_t rest = data.size() - pos;
      // An unfinished line over the limit is dropped now and the flag carries over to later
      // answers, whose bytes are passed over up to the next line end. A shorter one is left
      // unread: of 100 bytes with the only line end at index 79, 80 are consumed and 20 are
      // fetched again.
      if (cursor.skipping || rest > kMaxPushMessageBytes) {
        if (!cursor.skipping) readLine(feed, data.substr(pos), cursor, out, nextPage);  // says it is skipped
        cursor.skipping = true;
        pos = data.size();
      }
      break;  // a line not yet whole waits for the next poll
    }
    if (cursor.skipping) cursor.skipping = false;  // the end of the line too long to read
    else readLine(feed, data.substr(pos, nl - pos), cursor, out, nextPage);
    pos = nl + 1;
  }
  cursor.offset += static_cast<std::int64_t>(pos);
  if (nextPage >= 0) {
    cursor.page = nextPage;
    cursor.offset = 0;
    cursor.skipping = false;
    cursor.etag.clear();
    out.more = true;
    return out;
  }
  // The ETag is kept only when the whole page has been consumed. Sent earlier, it could bring a
  // 304 for an unchanged page and the unread rest would never arrive.
  cursor.etag = (total >= 0 && cursor.offset == total) ? answer.etag : std::string();
  return out;
}

}  // namespace bd
