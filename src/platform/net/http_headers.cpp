// SPDX-License-Identifier: Apache-2.0
#include "platform/net/http_headers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace bd::http {
namespace {

// Parses single header values without exceptions: a value that cannot be used comes back as -1, as
// an unset field or as valid == false. The parsers cut views out of the caller's text with trimmed
// and pass digits to parseCount.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The size test comes first because std::equal takes its length from a alone.
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::int64_t parseCount(std::string_view digits) {
  digits = trimmed(digits);
  if (digits.empty() || digits.size() > 18) return -1;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

long parseRetryAfter(std::string_view value, std::int64_t nowSeconds) {
  value = trimmed(value);
  if (value.empty() || value.size() > 64) return -1;
  std::int64_t seconds = -1;
  // Digits are tested before the date, since curl_getdate also reads a bare number such as
  // 20040911 as a date.
  if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Any run of digits past the cap is the cap: 9223372036854775807 waits a day, not forever.
    seconds = value.size() > 18 ? kMaxServerWaitSeconds : parseCount(value);
  } else {
    // curl_getdate needs a terminated string, which a view does not promise.
    const std::string date(value);
    const time_t at = curl_getdate(date.c_str(), nullptr);
    if (at == -1) return -1;
    // A date already past means no wait, not a failure.
    seconds = static_cast<std::int64_t>(at) > nowSeconds ? static_cast<std::int64_t>(at) - nowSeconds : 0;
  }
  return static_cast<long>(std::clamp<std::int64_t>(seconds, 0, kMaxServerWaitSeconds));
}

CacheControl parseCacheControl(std::string_view value) {
  CacheControl cc;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view part = trimmed(value.substr(0, comma));
    // Cutting the part off before it is looked at makes the loop end; without a comma the rest
    // becomes empty.
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    const std::size_t eq = part.find('=');
    const std::string_view name = trimmed(part.substr(0, eq));
    if (sameWord(name, "no-cache")) cc.noCache = true;
    else if (sameWord(name, "no-store")) cc.noStore = true;
    else if (sameWord(name, "max-age") && eq != std::string_view::npos) {
      std::string_view n = trimmed(part.substr(eq + 1));
      if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
      const bool digits = !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
      // parseCount gives -1 beyond 18 digits, which would read as no lifetime, so longer runs go
      // straight to the cap. A value such as -5 is not all digits and leaves maxAge as it was.
      if (digits) cc.maxAge = n.size() > 18 ? kMaxAgeSeconds : static_cast<long>(std::min<std::int64_t>(parseCount(n), kMaxAgeSeconds));
    }
  }
  return cc;
}

ContentRange parseContentRange(std::string_view value) {
  ContentRange r;
  value = trimmed(value);
  if (value.substr(0, 6) != "bytes ") return r;
  value.remove_prefix(6);
  const std::size_t dash = value.find('-'), slash = value.find('/');
  // A slash before the dash would make the length taken for last wrap around.
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return r;
  r.first = parseCount(value.substr(0, dash));
  r.last = parseCount(value.substr(dash + 1, slash - dash - 1));
  const std::string_view total = trimmed(value.substr(slash + 1));
  r.total = total == "*" ? -1 : parseCount(total);
  // r.total is -1 both for "*" and for a bad number, so the text itself is asked. last is
  // inclusive, so 0-499/499 is refused and 0-499/500 passes.
  r.valid = r.first >= 0 && r.last >= r.first && (total == "*" || r.total > r.last);
  return r;
}

bool headerIs(std::string_view line, std::string_view name, std::string& value) {
  // Only the first colon splits, so a time such as 12:30:00 stays whole in the value. A line
  // without a colon, such as the status line, leaves `value` untouched.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !sameWord(trimmed(line.substr(0, colon)), name)) return false;
  value = std::string(trimmed(line.substr(colon + 1)));
  return true;
}

}  // namespace bd::http
