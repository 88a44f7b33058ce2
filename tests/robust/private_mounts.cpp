// SPDX-License-Identifier: Apache-2.0
#include "private_mounts.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

namespace bd::test {

namespace {

// The stream buffers its text, so the kernel's answer to a write under /proc may show only when
// close flushes it. Testing the stream after the close covers a failed open, write and flush
// together.
bool writeFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

// The outcome lasts for the whole process: a success returns true at once, and a refusal is kept
// in a non-empty string and handed to each later caller without trying again.
bool enterPrivateMounts(std::string& why) {
  static bool entered = false;
  static std::string refused;
  if (entered) return true;
  if (!refused.empty()) {
    why = refused;
    return false;
  }
  // Both ids are read before unshare, because inside the new user namespace they read as the
  // overflow id until a map is written.
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    why = refused = failure("no user and mount namespace for this test");
    return false;
  }
  // Ourselves as root inside: enough to mount, nothing outside.
  writeFile("/proc/self/setgroups", "deny");
  // A map line is inside id, outside id, length: for user 1000, "0 1000 1" makes that one user
  // root inside. An unprivileged process may write gid_map only after setgroups is denied.
  if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    why = refused = failure("cannot map this user into the namespace");
    return false;
  }
  // Nothing mounted here may reach the machine's own mounts.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why = refused = failure("cannot make the mounts private");
    return false;
  }
  entered = true;
  return true;
}

bool mountSmallDisk(const std::filesystem::path& dir, std::size_t bytes, std::string& why) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why = failure("cannot mount a tmpfs at " + dir.string());
    return false;
  }
  return true;
}

bool mountReadOnly(const std::filesystem::path& dir, std::string& why) {
  // Two calls are needed because Linux ignores the read-only flag on the first bind; the remount
  // then applies it.
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why = failure("cannot mount " + dir.string() + " read-only");
    return false;
  }
  return true;
}

bool unmount(const std::filesystem::path& dir, std::string& why) {
  // A detaching unmount succeeds even while something still has the folder open.
  if (::umount2(dir.c_str(), MNT_DETACH) != 0) {
    why = failure("cannot unmount " + dir.string());
    return false;
  }
  return true;
}

std::size_t fillDisk(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  std::size_t written = 0;
  // Big pieces first, then ever smaller ones, down to the last byte that fits.
  const std::vector<char> block(1 << 16, 'x');
  // Pieces run 65536, 32768, down to 1, and halving 1 gives 0, which ends the loop. A short write
  // is counted and the same size tried again; a failed one moves on to the next size.
  for (std::size_t piece = block.size(); piece > 0; piece /= 2) {
    for (;;) {
      const ssize_t n = ::write(fd, block.data(), piece);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
  }
  ::fsync(fd);
  ::close(fd);
  return written;
}

}  // namespace bd::test
