// SPDX-License-Identifier: Apache-2.0
#include "platform/services/atomic_file.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace bd {

// Puts the text in a unique sibling file and renames it over the target; a short write or failed
// flush skips the rename and removes the sibling.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view contents) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::string temp = file.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  if (ok) ok = ::rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The new file is already in place here, so failing to flush the folder does not change the
  // result.
  if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace bd
