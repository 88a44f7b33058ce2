#pragma once
// SPDX-License-Identifier: Apache-2.0
// The few response headers the game reads, parsed without trusting them: every time a server
// gives (Retry-After, max-age) is clamped to a stated range before anything multiplies or adds it,
// and a value that does not parse reads as absent.
//   Retry-After: delta seconds, or an HTTP date (read against the given clock)
//   Cache-Control: max-age, no-cache, no-store (others are ignored)
//   Content-Range: bytes FIRST-LAST/TOTAL (or /*)
#include <cstdint>
#include <string>
#include <string_view>

namespace bd::http {

// The longest wait a server may ask for and the longest lifetime it may give a document, seconds.
inline constexpr long kMaxServerWaitSeconds = 24L * 3600L;
inline constexpr long kMaxAgeSeconds = 7L * 24L * 3600L;

// Seconds to wait from `nowSeconds` (since the epoch), within 0..kMaxServerWaitSeconds; -1 when
// the value is neither a number of seconds nor a date.
long parseRetryAfter(std::string_view value, std::int64_t nowSeconds);

struct CacheControl {
  long maxAge = -1;  // seconds, within 0..kMaxAgeSeconds; -1 when none was given
  bool noCache = false;
  bool noStore = false;
};
CacheControl parseCacheControl(std::string_view value);

struct ContentRange {
  bool valid = false;
  std::int64_t first = 0, last = 0;
  std::int64_t total = -1;  // -1 when the server did not say
};
ContentRange parseContentRange(std::string_view value);

// A decimal number of at most 18 digits (so it cannot overflow), or -1.
std::int64_t parseCount(std::string_view digits);

// Header names compare without case; values lose the blanks around them.
bool headerIs(std::string_view line, std::string_view name, std::string& value);

}  // namespace bd::http
