// SPDX-License-Identifier: Apache-2.0
#include "platform/core/scene_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace bd::scene_text {
namespace {

namespace fs = std::filesystem;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// Walks JSON text the way the parser does, without building anything: strings, comments and
// nesting. Used to check the text before parsing and to find values again for messages.
struct Scanner {
  const std::string& text;
  std::size_t at = 0;

  bool atEnd() const { return at >= text.size(); }
  char peek(std::size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : '\0'; }

  // Skips blanks and comments; an unterminated block comment runs to the end.
  void skipSpace() {
    while (!atEnd()) {
      if (isSpace(peek())) {
        ++at;
      } else if (peek() == '/' && peek(1) == '/') {
        while (!atEnd() && peek() != '\n') ++at;
      } else if (peek() == '/' && peek(1) == '*') {
        const std::size_t end = text.find("*/", at + 2);
        at = end == std::string::npos ? text.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // At an opening quote: moves past the closing one; `raw` gets the characters between them.
  void skipString(std::string* raw = nullptr) {
    const std::size_t start = ++at;
    while (!atEnd() && peek() != '"') at += peek() == '\\' ? 2 : 1;
    if (raw) *raw = text.substr(start, std::min(at, text.size()) - start);
    if (!atEnd()) ++at;
  }

  void skipScalar() {
    while (!atEnd() && !isSpace(peek()) && peek() != ',' && peek() != ']' && peek() != '}' && peek() != '/') ++at;
  }

  // Skips one value of text that is known to parse.
  void skipValue() {
    skipSpace();
    const char open = peek();
    if (open == '"') return skipString();
    if (open != '{' && open != '[') return skipScalar();
    const char close = open == '{' ? '}' : ']';
    ++at;
    for (skipSpace(); !atEnd() && peek() != close; skipSpace()) {
      if (peek() == ',' || peek() == ':') {
        ++at;
        continue;
      }
      skipValue();
    }
    if (!atEnd()) ++at;
  }

  // Inside an object (just past '{'): moves to the value of `key`; false when it is not there.
  bool findKey(std::string_view key) {
    for (skipSpace(); !atEnd() && peek() != '}'; skipSpace()) {
      if (peek() == ',') {
        ++at;
        continue;
      }
      if (peek() != '"') return false;
      std::string raw;
      skipString(&raw);
      skipSpace();
      if (peek() != ':') return false;
      ++at;
      if (decodeKey(raw) == key) {
        skipSpace();
        return true;
      }
      skipValue();
    }
    return false;
  }

  // Inside a list (just past '['): moves to element `index`.
  bool findIndex(long index) {
    for (long i = 0;; ++i) {
      skipSpace();
      if (atEnd() || peek() == ']') return false;
      if (i == index) return true;
      skipValue();
      skipSpace();
      if (peek() != ',') return false;
      ++at;
    }
  }

  static std::string decodeKey(const std::string& raw) {
    if (raw.find('\\') == std::string::npos) return raw;
    try {
      return nlohmann::json::parse("\"" + raw + "\"").get<std::string>();
    } catch (const nlohmann::json::exception&) {
      return raw;
    }
  }
};

// Nesting and number range, checked on the raw text: a deep nest would exhaust the parser's
// stack, and a number beyond a double's range is a parser exception without a position.
bool checkText(const std::string& text, const std::string& display, int maxDepth, std::string& error) {
  Scanner s{text};
  int depth = 0;
  while (true) {
    s.skipSpace();
    if (s.atEnd()) return true;
    const std::size_t here = s.at;
    const char c = s.peek();
    if (c == '"') {
      s.skipString();
    } else if (c == '{' || c == '[') {
      if (++depth > maxDepth) {
        error = display + ": nested more than " + std::to_string(maxDepth) + " levels deep at " + lineAndColumn(text, here);
        return false;
      }
      ++s.at;
    } else if (c == '}' || c == ']') {
      --depth;
      ++s.at;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      while (!s.atEnd() && isNumberChar(s.peek())) ++s.at;
      const std::string token = text.substr(here, s.at - here);
      errno = 0;
      if (std::isinf(std::strtod(token.c_str(), nullptr))) {
        error = display + ": invalid JSON at " + lineAndColumn(text, here) + ": a number is out of range";
        return false;
      }
    } else {
      ++s.at;
    }
  }
}

// The parser's own reason, without the text it last read (which may be anything).
std::string reasonOf(const std::string& what) {
  std::string reason = what;
  if (auto colon = reason.find(": "); reason.find("parse error") != std::string::npos && colon != std::string::npos)
    reason = reason.substr(colon + 2);
  if (auto lastRead = reason.find("; last read"); lastRead != std::string::npos) reason.resize(lastRead);
  return reason;
}

}  // namespace

std::string lineAndColumn(const std::string& text, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

bool readFile(const fs::path& file, std::size_t maxBytes, std::string& out, std::string& error) {
  std::error_code ec;
  // Only plain files: a pipe or a device would block or never end.
  if (!fs::is_regular_file(file, ec)) {
    error = file.string() + ": no such file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // Read in pieces rather than trusting the size the system reports (0 for many special files).
  out.clear();
  char piece[64 * 1024];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    out.append(piece, static_cast<std::size_t>(in.gcount()));
    if (out.size() > maxBytes) {
      out.clear();
      error = file.string() + ": the file is larger than " + std::to_string(maxBytes >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  return true;
}

bool parse(const std::string& text, const std::string& display, int maxDepth, nlohmann::json& out,
           std::string& error) {
  if (!checkText(text, display, maxDepth, error)) return false;
  try {
    out = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const nlohmann::json::parse_error& e) {
    error = display + ": invalid JSON at " + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + reasonOf(e.what());
    return false;
  } catch (const nlohmann::json::exception& e) {
    // The checks above leave no other known cause; the parser's id is the only detail kept.
    error = display + ": invalid JSON (error " + std::to_string(e.id) + ")";
    return false;
  }
  return true;
}

std::size_t lineOf(const std::string& text, std::span<const ReadContext::Part> path) {
  Scanner s{text};
  s.skipSpace();
  for (const ReadContext::Part& part : path) {
    const std::size_t here = s.at;
    const char open = s.peek();
    bool found = false;
    if (part.index >= 0 && open == '[') {
      ++s.at;
      found = s.findIndex(part.index);
    } else if (part.index < 0 && open == '{') {
      ++s.at;
      found = s.findKey(part.key);
    }
    if (!found) {
      s.at = here;
      break;
    }
  }
  if (s.at > text.size()) return 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < s.at; ++i) line += text[i] == '\n';
  return line;
}

}  // namespace bd::scene_text
