// SPDX-License-Identifier: Apache-2.0
#include "platform/net/archive.h"

#include "platform/core/main_thread.h"
#include "platform/net/workers.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace bd {
namespace fs = std::filesystem;

namespace {

// Installs a flat zip archive as a folder, replacing the old folder in one step. installArchive()
// writes the archive into a temporary folder beside the target, extractFlatArchive() checks all
// entries before unpacking the first, and swapInto() then exchanges the folders, so a failure
// before the swap leaves the target untouched. installArchiveAsync() does this on a worker and
// hands the result over on the main thread. Failures come back as an ArchiveResult with an error
// text.
ArchiveResult refuseArchive(std::string why) {
  ArchiveResult r;
  r.error = std::move(why);
  return r;
}

struct ZipHandle {
  zip_t* z = nullptr;
  ~ZipHandle() {
    // zip_discard closes the archive without writing changes back, on every way out of the
    // function.
    if (z) zip_discard(z);
  }
};

// The entry's Unix file type when the archive records one (0 when it does not).
unsigned entryFileType(zip_t* z, zip_uint64_t i) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, i, 0, &opsys, &attributes) != 0) return 0;
  if (opsys != ZIP_OPSYS_UNIX) return 0;
  // Unix archives keep the file mode in the upper 16 bits: 0x81A40000 gives 0x81A4, and masking
  // leaves 0x8000, a regular file.
  return (attributes >> 16) & S_IFMT;
}

struct PlannedEntry {
  zip_uint64_t index;
  std::string name;
  zip_uint64_t size;
};

// Checks every entry from the central directory; nothing is unpacked yet.
bool planEntries(zip_t* z, const ArchiveLimits& limits, const std::vector<std::string>& reserved,
                 std::vector<PlannedEntry>& plan, std::string& error) {
  const zip_int64_t count = zip_get_num_entries(z, 0);
  if (count < 0) return error = "unreadable archive", false;
  if (static_cast<std::size_t>(count) > limits.maxEntries)
    return error = "too many entries (" + std::to_string(count) + ")", false;
  // Starting from the reserved names makes an entry that uses one fail as a duplicate.
  std::set<std::string> seen(reserved.begin(), reserved.end());
  std::size_t total = 0;
  for (zip_int64_t n = 0; n < count; ++n) {
    const auto i = static_cast<zip_uint64_t>(n);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) return error = "unreadable entry", false;
    const std::string name = st.name;
    if (!isFlatFileName(name)) return error = "entry name is not a plain file name", false;
    if (!seen.insert(name).second) return error = "entry name used twice: " + name, false;
    const unsigned type = entryFileType(z, i);
    // Links, folders and devices are refused. Type 0 means the archive records none, and the entry
    // passes.
    if (type != 0 && type != S_IFREG) return error = "entry is not a plain file: " + name, false;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
      return error = "entry is encrypted: " + name, false;
    if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
      return error = "entry is compressed in an unknown way: " + name, false;
    // The limits below and the byte count in writeEntry() rest on these sizes, so both must be
    // present.
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) return error = "entry without sizes", false;
    if (st.size > limits.maxEntryBytes) return error = "entry too large: " + name, false;
    total += st.size;
    // Tested after each addition, so the sum stops growing as soon as it passes the limit.
    if (total > limits.maxTotalBytes) return error = "archive unpacks to too many bytes", false;
    // An empty entry can have a compressed size of 0; counting it as 1 avoids dividing by zero.
    const double ratio = static_cast<double>(st.size) / static_cast<double>(std::max<zip_uint64_t>(st.comp_size, 1));
    // Entries up to 4096 bytes skip the ratio test. A 1,000,000-byte entry packed into 1,000 bytes
    // has a ratio of 1000.
    if (st.size > 4096 && ratio > limits.maxRatio) return error = "entry compression ratio too high: " + name, false;
    plan.push_back({i, name, st.size});
  }
  return true;
}

// Unpacks one entry into the folder, counting bytes against its declared size; libzip checks the
// CRC when the entry is read to its end.
bool writeEntry(zip_t* z, const PlannedEntry& e, int dirFd, std::string& error) {
  zip_file_t* f = zip_fopen_index(z, e.index, 0);
  if (!f) return error = "cannot read entry " + e.name, false;
  // O_EXCL makes an existing file an error instead of overwriting it, and the name is opened
  // relative to the folder already held open.
  const int out = openat(dirFd, e.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (out < 0) {
    zip_fclose(f);
    return error = "cannot write " + e.name, false;
  }
  char buffer[32768];
  zip_uint64_t written = 0;
  bool ok = true;
  for (;;) {
    const zip_int64_t got = zip_fread(f, buffer, sizeof buffer);
    if (got < 0) {
      error = std::string("damaged entry ") + e.name + ": " + zip_error_strerror(zip_file_get_error(f));
      ok = false;
      break;
    }
    if (got == 0) break;
    written += static_cast<zip_uint64_t>(got);
    // Tested before the write, so no byte past the declared size reaches the disk.
    if (written > e.size) {
      error = "entry unpacks past its declared size: " + e.name;
      ok = false;
      break;
    }
    // A short write counts as a failure too, for instance on a full disk.
    if (::write(out, buffer, static_cast<std::size_t>(got)) != got) {
      error = "cannot write " + e.name;
      ok = false;
      break;
    }
  }
  if (ok && written != e.size) {
    error = "entry shorter than its declared size: " + e.name;
    ok = false;
  }
  // Flushed before the caller swaps the folder in, and a failed flush fails the entry.
  if (ok && ::fsync(out) != 0) ok = false, error = "cannot write " + e.name;
  ::close(out);
  zip_fclose(f);
  return ok;
}

// Puts `fresh` in the place of `target`; afterwards `fresh` holds the old contents (if any).
bool swapInto(const fs::path& fresh, const fs::path& target, bool& hadOld) {
  std::error_code ec;
  hadOld = fs::exists(target, ec);
  // The exchange is a single step, so the target path exists throughout. A plain rename could not
  // replace a folder that has files in it.
  if (hadOld) return ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
  return ::rename(fresh.c_str(), target.c_str()) == 0;
}

}  // namespace

// Accepts a single path component of at most 255 bytes, so joining it to a folder cannot lead
// outside that folder.
bool isFlatFileName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // control characters.
  for (const char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

ArchiveResult extractFlatArchive(const fs::path& archive, const fs::path& into, const ArchiveLimits& limits,
                                 const std::vector<std::string>& reserved) {
  int code = 0;
  ZipHandle zip;
  // ZIP_CHECKCONS asks libzip for extra consistency checks and fails the open when they do not
  // hold.
  zip.z = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip.z) return refuseArchive("not a zip archive, or a damaged one");
  std::vector<PlannedEntry> plan;
  std::string error;
  if (!planEntries(zip.z, limits, reserved, plan, error)) return refuseArchive(error);
  const int dirFd = ::open(into.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return refuseArchive("cannot open the folder to unpack into");
  ArchiveResult result;
  for (const PlannedEntry& e : plan) {
    // Shutdown is checked between entries, so an entry already started is finished first. Files
    // written before a failure stay in the folder for the caller to remove.
    if (net_workers::stopping() || !writeEntry(zip.z, e, dirFd, error)) {
      ::close(dirFd);
      // An empty error here means the loop ended because the workers are stopping.
      return refuseArchive(error.empty() ? "stopped" : error);
    }
    result.files.push_back(e.name);
  }
  ::close(dirFd);
  result.ok = true;
  return result;
}

ArchiveResult installArchive(std::span<const unsigned char> bytes, const std::string& archiveName,
                             const fs::path& target, const ArchiveLimits& limits) {
  if (!isFlatFileName(archiveName)) return refuseArchive("archive name is not a plain file name");
  std::error_code ec;
  const fs::path parent = target.parent_path();
  fs::create_directories(parent, ec);
  // Sharing the target's parent keeps the later rename on one filesystem. For a target named
  // "maps" the pattern is ".maps.incoming-XXXXXX", and mkdtemp fills in the Xs in place.
  std::string pattern = (parent / ("." + target.filename().string() + ".incoming-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return refuseArchive("cannot make a temporary folder");
  const fs::path fresh = pattern;
  auto fail = [&](std::string why) {
    fs::remove_all(fresh, ec);
    return refuseArchive(std::move(why));
  };
  {
    const fs::path file = fresh / archiveName;
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0) return fail("cannot write the archive");
    const bool written = ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(out) == 0;
    ::close(out);
    if (!written) return fail("cannot write the archive");
  }
  // The archive lies in the same folder, so its name is reserved against entries. It stays there
  // and is installed along with the unpacked files.
  ArchiveResult result = extractFlatArchive(fresh / archiveName, fresh, limits, {archiveName});
  if (!result.ok) return fail(result.error);
  bool hadOld = false;
  if (!swapInto(fresh, target, hadOld)) return fail("cannot put the new files in place");
  // After an exchange the temporary path holds the old contents. Without an old target the folder
  // was moved away and nothing is left to remove.
  if (hadOld) fs::remove_all(fresh, ec);
  return result;
}

std::shared_ptr<ArchiveInstall> installArchiveAsync(std::vector<unsigned char> bytes, std::string archiveName,
                                                    fs::path target, ArchiveLimits limits) {
  auto op = std::make_shared<ArchiveInstall>();
  net_workers::run([op, bytes = std::move(bytes), archiveName = std::move(archiveName), target = std::move(target),
                    limits]() mutable {
    ArchiveResult result = installArchive(bytes, archiveName, target, limits);
    // During shutdown nothing is posted, so the operation is never marked done.
    if (net_workers::stopping()) return;
    // The operation's fields are written on the main thread only, with isDone last, once the
    // result and error are in place.
    main_thread::post([op, result = std::move(result)]() mutable {
      op->result = std::move(result);
      op->error = op->result.error;
      op->progress = 1.0f;
      op->isDone = true;
    });
  });
  return op;
}

}  // namespace bd
