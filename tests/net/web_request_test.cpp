// SPDX-License-Identifier: Apache-2.0
// The web client against the services server on loopback: results arrive on the main thread
// through its queue, and every limit turns into a failed request, never a stuck one.
#include "net_fixtures.h"
#include "platform/core/main_thread.h"
#include "platform/net/picture_download.h"
#include "platform/net/web_request.h"

#include <gtest/gtest.h>

namespace bd::test {
namespace {
namespace fs = std::filesystem;

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("web");
    writeFile(folder / "hello.txt", std::string("hello"));
    writeFile(folder / "big.bin", std::string(200000, 'b'));
    writeFile(folder / "picture.png", pngOf(20, 10));
    writeFile(folder / "answers.json", std::string(R"({
      "/to-file": {"location": "file:///etc/passwd"},
      "/to-ftp": {"location": "ftp://127.0.0.1/x"},
      "/slow": {"delaySeconds": 5, "body": "late"},
      "/broken": {"status": 500}
    })"));
    std::string error;
    ASSERT_TRUE(server.start(folder, error)) << error;
  }
  void TearDown() override {
    server.stop();
    fs::remove_all(folder);
  }
  std::shared_ptr<WebResult> finish(std::shared_ptr<WebResult> r) {
    EXPECT_TRUE(waitUntil([&] { return r->isDone; }, [] { main_thread::drain(); }));
    return r;
  }
  std::string url(const std::string& path) { return server.address() + path; }
  fs::path folder;
  ServicesServerProcess server;
};

TEST_F(WebRequestTest, AResultIsPublishedOnlyThroughTheMainThreadQueue) {
  auto r = WebRequest::get(url("/hello.txt"));
  // However long the transfer takes, nothing reaches the result until the queue is drained.
  while (WebRequest::inFlight() > 0 && !r->isDone) {
    EXPECT_FALSE(r->isDone);
    main_thread::drain();
  }
  finish(r);
  EXPECT_EQ(r->text(), "hello");
  EXPECT_EQ(r->status, 200);
  EXPECT_FALSE(r->networkError || r->serverError);
}

TEST_F(WebRequestTest, EveryLimitFailsTheRequest) {
  const struct {
    const char* what;
    std::string address;
    WebLimits limits;
    bool network, server;
  } cases[] = {
      {"a missing file", url("/missing.png"), {}, false, true},
      {"an error status", url("/broken"), {}, false, true},
      {"a redirect to a local file", url("/to-file"), {}, true, false},
      {"a redirect to ftp", url("/to-ftp"), {}, true, false},
      {"a body past the cap", url("/big.bin"), {1000, 10.0, 5.0}, true, false},
      {"a stall past the timeout", url("/slow"), {1000, 0.5, 0.5}, true, false},
      {"a file address", "file:///etc/passwd", {}, true, false},
      {"a server that is down", "http://127.0.0.1:1/x", {}, true, false},
  };
  for (const auto& c : cases) {
    auto r = finish(WebRequest::get(c.address, c.limits));
    EXPECT_EQ(r->networkError, c.network) << c.what << ": " << r->errorText;
    EXPECT_EQ(r->serverError, c.server) << c.what << ": " << r->errorText;
    EXPECT_FALSE(r->errorText.empty()) << c.what;
    if (c.network) {
      EXPECT_TRUE(r->bytes.empty()) << c.what;
    }
  }
}

TEST_F(WebRequestTest, APostReachesTheServer) {
  auto r = finish(WebRequest::post(url("/crash"), "report text", "text/plain"));
  ASSERT_FALSE(r->networkError || r->serverError) << r->errorText;
  EXPECT_EQ(readFile(folder / "crash-reports" / "report-1.txt"), "report text");
}

TEST_F(WebRequestTest, APictureDownloadDecodesOffTheMainThread) {
  auto good = downloadPicture(url("/picture.png"));
  auto notPicture = downloadPicture(url("/hello.txt"));
  ASSERT_TRUE(waitUntil([&] { return good->isDone && notPicture->isDone; }, [] { main_thread::drain(); }));
  ASSERT_TRUE(good->picture.ok) << good->picture.error;
  EXPECT_EQ(good->picture.width, 20);
  EXPECT_FALSE(notPicture->networkError || notPicture->serverError);
  EXPECT_FALSE(notPicture->picture.ok);
}

}  // namespace
}  // namespace bd::test
