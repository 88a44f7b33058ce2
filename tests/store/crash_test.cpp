// SPDX-License-Identifier: Apache-2.0
// A game killed in the middle of a stream of frames keeps every frame it committed, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/log.h"
#include "store_fixture.h"

namespace bd::test {
namespace {

constexpr int kKeysPerFrame = 12;  // keys written once, by their own frame
constexpr int kSharedKeys = 6;     // keys every frame rewrites
constexpr int kMaxFrames = 100000;

std::string frameKey(int frame, int i) { return "f" + std::to_string(frame) + "/" + std::to_string(i); }
std::string sharedKey(int i) { return "shared/" + std::to_string(i); }
int frameValue(int frame, int i) { return frame * 100 + i; }
float frameFloat(int frame) { return static_cast<float>(frame) / 7.0f; }

// The child: one frame is a batch of new keys, a rewrite of the shared keys and the frame number,
// committed together; only after the commit returns does it report the frame through the pipe.
[[noreturn]] void writeFrames(const std::filesystem::path& path, int reportFd) {
  SettingsStore& store = SettingsStore::instance();
  if (!store.open(path)) _exit(3);
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    for (int i = 0; i < kKeysPerFrame; ++i) store.setInt(frameKey(frame, i), frameValue(frame, i));
    for (int i = 0; i < kSharedKeys; ++i) {
      store.setString(sharedKey(i), "frame " + std::to_string(frame) + " key " + std::to_string(i));
    }
    store.setFloat("lastFloat", frameFloat(frame));
    store.setInt("last", frame);
    store.commitFrame();
    if (store.pendingCount() != 0) _exit(4);
    if (write(reportFd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(5);
  }
  _exit(0);
}

bool readFrame(int fd, int& frame) {
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&frame);
  while (got < sizeof frame) {
    ssize_t n = read(fd, bytes + got, sizeof frame - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

class KilledMidStream : public StoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(KilledMidStream, EveryCommittedFrameIsIntact) {
  const int killAfter = GetParam();  // frames reported before the kill is sent
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    writeFrames(file(), fds[1]);
  }
  close(fds[1]);

  int reported = 0;
  int frame = 0;
  while (reported < killAfter && readFrame(fds[0], frame)) reported = frame;
  kill(child, SIGKILL);
  // Frames that were reported before the kill landed are still in the pipe.
  while (readFrame(fds[0], frame)) reported = frame;
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with status " << status;
  ASSERT_GE(reported, killAfter);

  ASSERT_TRUE(store().open(file()));
  EXPECT_FALSE(log::contains("corrupt")) << "a killed writer must not look like a damaged file";
  const int last = store().getInt("last");
  // The frame being committed when the kill landed is either wholly there or wholly absent.
  ASSERT_GE(last, reported);
  ASSERT_LE(last, reported + 1);
  for (int f = 1; f <= last; ++f) {
    for (int i = 0; i < kKeysPerFrame; ++i) {
      ASSERT_EQ(store().typeOf(frameKey(f, i)), SettingsStore::Type::Int) << frameKey(f, i);
      ASSERT_EQ(store().getInt(frameKey(f, i)), frameValue(f, i)) << frameKey(f, i);
    }
  }
  for (int i = 0; i < kKeysPerFrame; ++i) EXPECT_FALSE(store().hasKey(frameKey(last + 1, i)));
  for (int i = 0; i < kSharedKeys; ++i) {
    EXPECT_EQ(store().getString(sharedKey(i)),
              "frame " + std::to_string(last) + " key " + std::to_string(i));
  }
  EXPECT_EQ(store().getFloat("lastFloat"), frameFloat(last));

  // And the store carries on from there.
  store().setInt("after", 1);
  store().commitFrame();
  reopen();
  EXPECT_EQ(store().getInt("after"), 1);
  EXPECT_EQ(store().getInt("last"), last);
}

// From the first frame (the database may still live only in its -wal file) to a longer run.
INSTANTIATE_TEST_SUITE_P(KillPoints, KilledMidStream, ::testing::Values(1, 7, 40, 120));

}  // namespace
}  // namespace bd::test
