// SPDX-License-Identifier: Apache-2.0
#include "platform/net/http_cache.h"

#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace bd {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

std::string keyOf(const std::string& url) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: the name only spreads entries, the meta file names the address
  for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool writeWhole(const fs::path& file, const char* data, std::size_t n) {
  // Two workers may keep the same address at once: each writes a file of its own, and the last
  // rename wins whole.
  static std::atomic<unsigned> made{0};
  // The temporary file sits beside its target, so the rename stays on one file system. Its
  // extension is like ".part-812-3", which keepWithinBudget passes over.
  const fs::path temp = file.string() + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(n));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) fs::remove(temp, ec);
  return !ec;
}

}  // namespace

// Wall time rather than a steady clock, because receivedMs is read back in later runs.
std::int64_t wallClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// With maxAge 60 and receivedMs 1000 the entry is fresh up to 60999 and stale from 61000. A clock
// set back before receivedMs also makes it stale.
bool CachedAnswer::fresh(std::int64_t nowMs) const {
  if (maxAge < 0 || noCache || nowMs < receivedMs) return false;
  return nowMs - receivedMs < static_cast<std::int64_t>(maxAge) * 1000;
}

HttpCache::HttpCache(fs::path folder, std::size_t budgetBytes) : m_folder(std::move(folder)), m_budget(budgetBytes) {}

fs::path HttpCache::metaFile(const std::string& url) const { return m_folder / (keyOf(url) + ".json"); }
fs::path HttpCache::bodyFile(const std::string& url) const { return m_folder / (keyOf(url) + ".body"); }

std::optional<CachedAnswer> HttpCache::find(const std::string& url) const {
  std::ifstream meta(metaFile(url));
  if (!meta) return std::nullopt;
  std::stringstream text;
  text << meta.rdbuf();
  // Without exceptions, broken text parses to a discarded value, which is_object refuses.
  const Json j = Json::parse(text.str(), nullptr, false);
  if (!j.is_object() || j.value("url", std::string()) != url) return std::nullopt;
  CachedAnswer a;
  a.url = url;
  a.etag = j.value("etag", std::string());
  a.lastModified = j.value("lastModified", std::string());
  a.receivedMs = j.value("receivedMs", std::int64_t{0});
  a.maxAge = j.value("maxAge", -1L);
  a.noCache = j.value("noCache", false);
  const std::size_t size = j.value("size", std::size_t{0});
  std::error_code ec;
  if (fs::file_size(bodyFile(url), ec) != size || ec) return std::nullopt;
  std::ifstream body(bodyFile(url), std::ios::binary);
  a.body.resize(size);
  body.read(reinterpret_cast<char*>(a.body.data()), static_cast<std::streamsize>(size));
  if (!body) return std::nullopt;
  return a;
}

void HttpCache::store(const CachedAnswer& a) {
  // A body over the whole budget would push out the other entries and then itself.
  if (a.body.size() > m_budget) return;
  std::error_code ec;
  fs::create_directories(m_folder, ec);
  if (!writeWhole(bodyFile(a.url), reinterpret_cast<const char*>(a.body.data()), a.body.size())) return;
  confirm(a);
  keepWithinBudget();
}

// Rewrites only the .json, taking the size from a.body: the caller must pass the kept body along,
// or find sees a size mismatch.
void HttpCache::confirm(const CachedAnswer& a) {
  const Json j = {{"url", a.url}, {"etag", a.etag}, {"lastModified", a.lastModified}, {"receivedMs", a.receivedMs},
                  {"maxAge", a.maxAge}, {"noCache", a.noCache}, {"size", a.body.size()}};
  // Header text may not be valid UTF-8, on which the default handler would throw.
  const std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  writeWhole(metaFile(a.url), text.data(), text.size());
}

void HttpCache::keepWithinBudget() const {
  struct Entry {
    fs::path body;
    fs::file_time_type used;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(m_folder, ec)) {
    if (e.path().extension() != ".body") continue;
    const auto size = e.file_size(ec);
    // Renewed by store and confirm, not by find.
    entries.push_back({e.path(), fs::last_write_time(fs::path(e.path()).replace_extension(".json"), ec), size});
    total += size;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : entries) {
    if (total <= m_budget) break;
    fs::remove(e.body, ec);
    fs::remove(fs::path(e.body).replace_extension(".json"), ec);
    total -= e.size;
  }
}

}  // namespace bd
