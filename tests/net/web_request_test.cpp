// SPDX-License-Identifier: Apache-2.0
// The web client against the services server on loopback: results arrive on the main thread
// through its queue, and every limit turns into a failed request, never a stuck one.
#include "net_fixtures.h"
#include "nginx_process.h"
#include "platform/net/http_cache.h"
#include "platform/core/main_thread.h"
#include "platform/net/picture_download.h"
#include "platform/net/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bd::test {
namespace {
namespace fs = std::filesystem;

// Drives the web client against local servers and checks what ends up in the result object:
// delivery and failures first, then cached, conditional and ranged reads on both kinds of server,
// and last the limits of the nginx site. A request returns its result object at once, and the
// fields are filled in when main_thread::drain() runs, so every wait here drains while it polls
// and would otherwise never end. Tests steer the server through its folder, by the files they
// write and by the prepared answers in answers.json.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("web");
    writeFile(folder / "hello.txt", std::string("hello"));
    // 200 times the cap of 1000 bytes that the limits test sets.
    writeFile(folder / "big.bin", std::string(200000, 'b'));
    writeFile(folder / "picture.png", pngOf(20, 10));
    // Redirects, a delay and an error status are things a folder of plain files cannot produce.
    // The delay of 5 s is ten times the 0.5 s the stall case allows, so the timeout comes first by
    // a wide margin.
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
  // Drains the queue on the calling thread until the result is published. If the wait runs out,
  // the failure is recorded and the unfinished result is still returned, so the caller's checks
  // run on it as it is.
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
  // The loop may also end because no transfer is in flight while the result still sits in the
  // queue; this drains until it is published.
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
    // The two kinds of failure exclude each other: server means a complete answer with an error
    // status, network means there was no answer the client would accept, which includes forbidden
    // redirects, the byte cap and the timeout.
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
    // A transfer broken off halfway must not leave its first bytes behind as if they were the
    // document. An error status may come with a body, so those cases are not checked for it.
    if (c.network) {
      EXPECT_TRUE(r->bytes.empty()) << c.what;
    }
  }
}

TEST_F(WebRequestTest, APutReachesTheServer) {
  auto r = finish(WebRequest::send(WebCall{url("/crash-reports/one.txt"), "PUT", "report text", "text/plain"}));
  ASSERT_FALSE(r->networkError || r->serverError) << r->errorText;
  EXPECT_EQ(r->status, 201);
  // The stored file is compared too, as a 201 alone would not show that the body arrived whole.
  EXPECT_EQ(readFile(folder / "crash-reports" / "one.txt"), "report text");
}

TEST_F(WebRequestTest, APictureDownloadDecodesOffTheMainThread) {
  auto good = downloadPicture(url("/picture.png"));
  auto notPicture = downloadPicture(url("/hello.txt"));
  // Both downloads run at the same time, and the wait ends when the slower one is published.
  ASSERT_TRUE(waitUntil([&] { return good->isDone && notPicture->isDone; }, [] { main_thread::drain(); }));
  ASSERT_TRUE(good->picture.ok) << good->picture.error;
  EXPECT_EQ(good->picture.width, 20);
  // Transfer and decoding report separately: hello.txt arrives without an error, and only
  // picture.ok tells that it is no picture.
  EXPECT_FALSE(notPicture->networkError || notPicture->serverError);
  EXPECT_FALSE(notPicture->picture.ok);
}

// What the game reads is a file over plain HTTP, and both servers serve it the same way: an
// unchanged document costs a 304, a fresh one nothing, and a range only the bytes asked for.
class DocumentsOn : public ::testing::TestWithParam<ServerKind> {
 protected:
  void SetUp() override {
    server.kind = GetParam();
    // A skip in SetUp() skips the test body but not TearDown(), which then runs on a server that
    // was never started and on empty paths.
    if (server.kind == ServerKind::Nginx && NginxProcess::program().empty()) GTEST_SKIP() << "nginx is not installed";
    // The server's name in both folders keeps the two instances of a test apart when they run side
    // by side. The cache starts fresh as well, so a first read cannot be answered from an earlier
    // test.
    folder = freshFolder(std::string("documents-") + serverName(server.kind));
    cache = freshFolder(std::string("documents-cache-") + serverName(server.kind));
    writeFile(folder / "remote_config.json", std::string(R"({"parameters": {}})"));
    writeFile(folder / "campaigns" / "summer.png", pngOf(4, 4));
    // Ten digits and a line break make 11 bytes, with offsets 0 to 10; the range test counts on
    // this.
    writeFile(folder / "push" / "all" / "0.jsonl", std::string("0123456789\n"));
    std::string error;
    ASSERT_TRUE(server.start(folder, error)) << error;
  }
  void TearDown() override {
    server.stop();
    fs::remove_all(folder);
    fs::remove_all(cache);
  }
  std::shared_ptr<WebResult> get(const std::string& path, std::vector<std::string> headers = {}) {
    WebCall call{server.address() + path};
    call.cacheFolder = headers.empty() ? cache : fs::path();  // documents through the cache, ranges not
    call.headers = std::move(headers);
    auto r = WebRequest::send(call);
    EXPECT_TRUE(waitUntil([&] { return r->isDone; }, [] { main_thread::drain(); }));
    return r;
  }
  TestServer server;
  fs::path folder, cache;
};

TEST_P(DocumentsOn, AnUnchangedDocumentCostsA304AndAChangedOneComesWhole) {
  auto first = get("/remote_config.json");
  ASSERT_EQ(first->status, 200) << first->errorText;
  EXPECT_FALSE(first->etag.empty());
  EXPECT_FALSE(first->notModified);
  auto again = get("/remote_config.json");
  EXPECT_TRUE(again->notModified);
  // A 304 carries no body, so the text must have come from the copy in the cache folder.
  EXPECT_EQ(again->text(), first->text());
  writeFile(folder / "remote_config.json", std::string(R"({"parameters": {"KVT021_lowhq": true}})"));
  // Both writes can fall into the same second, which a validator built on whole seconds would not
  // notice; moving the time ahead by 5 s makes the change visible.
  fs::last_write_time(folder / "remote_config.json", fs::file_time_type::clock::now() + std::chrono::seconds(5));
  auto changed = get("/remote_config.json");
  EXPECT_FALSE(changed->notModified);
  EXPECT_NE(changed->text().find("KVT021_lowhq"), std::string::npos);
}

TEST_P(DocumentsOn, AFreshPictureIsNotAskedForAgain) {
  auto first = get("/campaigns/summer.png");
  ASSERT_EQ(first->status, 200) << first->errorText;
  // nginx's sample site gives campaign pictures a day; busdrive-services gives no lifetime.
  const bool lifetime = GetParam() == ServerKind::Nginx;
  // A day is 24 * 60 * 60 = 86400 seconds; -1 is the value for an answer that names no age.
  EXPECT_EQ(first->cacheControl.maxAge, lifetime ? 86400 : -1);
  auto again = get("/campaigns/summer.png");
  // Within its lifetime the copy is used without asking the server. Without a lifetime the server
  // is asked and says 304, so exactly one of the two flags is set.
  EXPECT_EQ(again->fromCache, lifetime);
  EXPECT_EQ(again->notModified, !lifetime);
  EXPECT_EQ(again->bytes, first->bytes);
}

TEST_P(DocumentsOn, AFeedIsReadByRangeAndAReadEndCostsA304) {
  auto part = get("/push/all/0.jsonl", {"Range: bytes=4-7"});
  EXPECT_EQ(part->status, 206);
  // Both ends of a range are included, so 4-7 is four bytes.
  EXPECT_EQ(part->text(), "4567");
  EXPECT_EQ(part->contentRange, "bytes 4-7/11");
  // Offset 11 is one past the last byte, which is where a reader stands who has read everything;
  // there is nothing to send, hence 416.
  auto past = get("/push/all/0.jsonl", {"Range: bytes=11-100"});
  EXPECT_EQ(past->status, 416);
  EXPECT_FALSE(past->serverError && past->networkError);
  // The tag came with a partial answer but stands for the whole file, so it is good for another
  // range too. The condition is weighed before the range, which turns the 416 above into a 304.
  auto same = get("/push/all/0.jsonl", {"Range: bytes=11-100", "If-None-Match: " + part->etag});
  EXPECT_EQ(same->status, 304);
  EXPECT_TRUE(same->bytes.empty());
}

// The sample site takes crash reports by PUT only, each within 256 KB, at most 1 a second from one
// address beyond a burst of 10; nobody reads them back.
TEST(NginxSite, CrashReportsAreCappedInSizeAndRateAndNeverServed) {
  if (NginxProcess::program().empty()) GTEST_SKIP() << "nginx is not installed";
  const fs::path folder = freshFolder("nginx-site");
  NginxProcess nginx;
  std::string error;
  ASSERT_TRUE(nginx.start(folder, error)) << error;
  const auto put = [&](const std::string& name, std::string body) {
    auto r = WebRequest::send(WebCall{nginx.address() + "/crash-reports/" + name, "PUT", std::move(body), "text/plain"});
    EXPECT_TRUE(waitUntil([&] { return r->isDone; }, [] { main_thread::drain(); }));
    return r->status;
  };
  // 300 KB is 307200 bytes, above the 262144 of the cap.
  EXPECT_EQ(put("too-large.txt", std::string(300u << 10, 'r')), 413);
  int stored = 0, limited = 0;
  for (int i = 0; i < 30; ++i) {
    const long s = put("report-" + std::to_string(i) + ".txt", "report");
    stored += s == 201;
    limited += s == 429;
  }
  // A lower bound only: the allowance refills while the 30 requests run one after another, so a
  // slow machine gets more of them stored.
  EXPECT_GE(stored, 10);
  EXPECT_GT(limited, 0);
  // Any third status would leave the sum short of 30.
  EXPECT_EQ(stored + limited, 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the rate limit lets a request through again
  auto read = WebRequest::get(nginx.address() + "/crash-reports/report-0.txt");
  EXPECT_TRUE(waitUntil([&] { return read->isDone; }, [] { main_thread::drain(); }));
  // report-0.txt was sent first, within the burst, so the 403 is a refusal to read it and not a
  // sign of a missing file.
  EXPECT_EQ(read->status, 403);
  EXPECT_FALSE(fs::exists(folder / "crash-reports" / "too-large.txt"));
  nginx.stop();
  fs::remove_all(folder);
}

// Names each instance after its server instead of a bare index, which makes a failure easier to
// place.
INSTANTIATE_TEST_SUITE_P(Servers, DocumentsOn, ::testing::Values(ServerKind::Services, ServerKind::Nginx),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
}  // namespace bd::test
