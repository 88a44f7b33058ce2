/*
 * Unpacks a zip archive into a directory one entry at a time, stopping at the first entry that
 * cannot be opened or read; files written before that stay on disk.
 */
#include "platform/net/web_request.h"

#include <zip.h>

#include <filesystem>
#include <fstream>

namespace bd {

bool unzipInto(const std::string& archive, const std::string& directory, std::string& error) {
  namespace fs = std::filesystem;
  int code = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  if (!z) {
    error = "not a zip archive";
    return false;
  }
  const fs::path root = fs::weakly_canonical(directory);
  const zip_int64_t n = zip_get_num_entries(z, 0);
  bool ok = true;
  for (zip_int64_t i = 0; i < n && ok; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    const std::string entry(name);
    // No entry may land outside the directory (absolute paths, "..").
    const fs::path target = fs::weakly_canonical(root / entry);
    // With root /a/b, the entry "../c" resolves to /a/c, which is "../c" relative to the root, so
    // it is skipped without an error.
    const auto rel = target.lexically_relative(root);
    if (entry.empty() || fs::path(entry).is_absolute() || rel.empty() || *rel.begin() == "..") continue;
    if (entry.back() == '/') {
      std::error_code ec;
      fs::create_directories(target, ec);
      continue;
    }
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    if (!f) {
      error = "cannot read " + entry;
      ok = false;
      break;
    }
    // Binary mode keeps the bytes free of newline translation, and an existing file is replaced.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char buf[16384];
    zip_int64_t got;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) out.write(buf, got);
    zip_fclose(f);
    // The read loop ends on 0 at the end of the entry and on a negative value at a failure, so the
    // two are told apart here.
    if (got < 0) {
      error = "cannot read " + entry;
      ok = false;
    }
  }
  zip_close(z);
  return ok;
}

}  // namespace bd
