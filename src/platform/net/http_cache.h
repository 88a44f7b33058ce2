#pragma once
// SPDX-License-Identifier: Apache-2.0
// The game's private cache of documents it reads over HTTP (the remote configuration, campaign
// pictures, promotion archives), kept in a folder of the data directory so that it outlives a run:
// one entry per address, its body and what the answer said about it (ETag, Last-Modified, the
// moment it arrived, Cache-Control's max-age, no-cache). A GET through the cache
//   - is answered from the entry without asking while the entry is fresh (younger than max-age,
//     and not no-cache);
//   - otherwise asks with If-None-Match / If-Modified-Since, and a 304 answer is the kept body;
//   - keeps a 200 answer that has a validator or a lifetime, unless it says no-store.
// The folder keeps within a byte budget: the entries used longest ago go first. An entry whose
// files are damaged or belong to another address reads as absent.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bd {

struct CachedAnswer {
  std::string url;
  std::string etag;
  std::string lastModified;
  std::int64_t receivedMs = 0;  // when the server last gave or confirmed it, ms since the epoch
  long maxAge = -1;             // seconds; -1 when the server gave none
  bool noCache = false;
  std::vector<unsigned char> body;

  bool fresh(std::int64_t nowMs) const;
};

class HttpCache {
 public:
  explicit HttpCache(std::filesystem::path folder, std::size_t budgetBytes = 64u << 20);

  std::optional<CachedAnswer> find(const std::string& url) const;
  void store(const CachedAnswer& answer);
  // A 304 answer: the kept body is confirmed now, with the lifetime the 304 gave.
  void confirm(const CachedAnswer& answer);

 private:
  std::filesystem::path metaFile(const std::string& url) const;
  std::filesystem::path bodyFile(const std::string& url) const;
  void keepWithinBudget() const;

  std::filesystem::path m_folder;
  std::size_t m_budget;
};

std::int64_t wallClockMs();

}  // namespace bd
