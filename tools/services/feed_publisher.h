#pragma once
// SPDX-License-Identifier: Apache-2.0
// Push messages as files: each topic is a feed of pages in the services folder, so that any static
// web server serves them and a device reads each message once, from its own cursor.
//
//   push/<topic>/0.jsonl, 1.jsonl, ...   one message a line: {"seq": N, "from": ..., "notification":
//                                        {...}, "link": ..., "data": {...}}
//   a full page (kPageMessages messages) ends with the line {"next": P}: the reader goes on at page P
//
// A page never changes but by a line added at its end, and every change replaces the page whole
// (written beside it and renamed over it), so a reader sees a page with or without the new line,
// never half of it. Publishers of one folder take turns through a lock file (push/<topic>/.lock).
// A topic is "/topics/NAME" or NAME: letters, digits, '_', '-', '.', '~', up to 100, not starting
// with '.'.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace busdrive_services {

inline constexpr int kPageMessages = 100;
inline constexpr std::size_t kMaxMessageBytes = 16u << 10;

struct Published {
  bool ok = false;
  std::string error;
  long long seq = 0;
  std::filesystem::path page;
};

// The feed folder's name of a topic, or empty when it is not a topic.
std::string feedName(const std::string& topic);
// A message from the publisher's text: a JSON object as it stands, or any other text as the body
// of a notification titled "Busdrive".
nlohmann::json messageFromText(const std::string& text);
// Appends `message` to the topic's feed under `root`.
Published publish(const std::filesystem::path& root, const std::string& topic, nlohmann::json message);

}  // namespace busdrive_services
