// SPDX-License-Identifier: Apache-2.0
#include "feed_publisher.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace busdrive_services {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Holds the topic's lock file for as long as it lives.
class FeedLock {
 public:
  // Waits until no other process or thread holds the lock, creating the file first if it is
  // missing. When flock fails the descriptor is closed and becomes -1, so held() is false and the
  // destructor closes nothing.
  explicit FeedLock(const fs::path& file) : m_fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~FeedLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing lets go of the lock
  }
  bool held() const { return m_fd >= 0; }

 private:
  int m_fd;
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary file sits in the target's own folder because rename cannot cross filesystems.
// Until the rename, a failure leaves the old page as it was, and the temporary file is removed.
bool replaceWhole(const fs::path& file, const std::string& text) {
  std::string temp = (file.parent_path() / ".page-XXXXXX").string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // mkstemp creates the file readable by its owner alone, while a web server may run as another
  // user.
  bool ok = ::fchmod(fd, 0644) == 0;
  ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ok;
  // Flushed before the rename, so that after a crash the page's name does not lead to data that
  // never reached the disk.
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Counts newlines, so a last line without one is not counted; publish adds a missing newline
// before it asks.
int linesOf(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

std::string feedName(const std::string& topic) {
  std::string name = topic.rfind("/topics/", 0) == 0 ? topic.substr(8) : topic;
  if (name.empty() || name.size() > 100 || name.front() == '.') return {};
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '~') return {};
  return name;
}

Json messageFromText(const std::string& text) {
  // With exceptions off, broken JSON gives a discarded value. That is not an object either, so it
  // becomes a notification body just as a valid `42` does.
  Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) j = Json{{"notification", {{"title", "Busdrive"}, {"body", text}}}};
  return j;
}

Published publish(const fs::path& root, const std::string& topic, Json message) {
  Published out;
  const std::string name = feedName(topic);
  if (name.empty()) return out.error = "'" + topic + "' is not a topic", out;
  if (!message.is_object()) return out.error = "a push message is a JSON object", out;
  // Both keys belong to the feed: seq is set below, and a reader would take next for the pointer
  // to another page.
  message.erase("seq");
  message.erase("next");
  if (!message.contains("from")) message["from"] = "/topics/" + name;
  const fs::path folder = root / "push" / name;
  std::error_code ec;
  fs::create_directories(folder, ec);
  FeedLock lock(folder / ".lock");
  if (!lock.held()) return out.error = "cannot lock the feed in " + folder.string(), out;

  // Stops at the last page before the first gap in the numbers. A new topic stays at page 0, whose
  // missing file reads as empty text, so its first message gets seq 1.
  int page = 0;
  while (fs::exists(folder / (std::to_string(page + 1) + ".jsonl"), ec)) ++page;
  std::string text = readAll(folder / (std::to_string(page) + ".jsonl"));
  if (!text.empty() && text.back() != '\n') text += '\n';  // a hand-edited page without its last newline
  if (linesOf(text) >= kPageMessages) {
    // Full: the next page first, then the pointer to it, so a reader that sees one finds the other.
    const fs::path next = folder / (std::to_string(page + 1) + ".jsonl");
    message["seq"] = static_cast<long long>(page + 1) * kPageMessages + 1;
    // Without indentation the dump is a single line, as newlines inside strings are escaped.
    // Invalid UTF-8 is replaced instead of throwing.
    const std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    if (line.size() > kMaxMessageBytes) return out.error = "the message is larger than 16 KB", out;
    if (!replaceWhole(next, line) || !replaceWhole(folder / (std::to_string(page) + ".jsonl"),
                                                   text + Json{{"next", page + 1}}.dump() + "\n"))
      return out.error = "cannot write the feed in " + folder.string(), out;
    out.page = next;
  } else {
    // Page 2 with 7 messages gives 2 * 100 + 7 + 1 = 208.
    message["seq"] = static_cast<long long>(page) * kPageMessages + linesOf(text) + 1;
    const std::string line = message.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    if (line.size() > kMaxMessageBytes) return out.error = "the message is larger than 16 KB", out;
    out.page = folder / (std::to_string(page) + ".jsonl");
    if (!replaceWhole(out.page, text + line)) return out.error = "cannot write the feed in " + folder.string(), out;
  }
  out.ok = true;
  out.seq = message["seq"].get<long long>();
  return out;
}

}  // namespace busdrive_services
