/*
 * Runs web requests against a local plain-HTTP server and against files in a temporary device
 * folder, and checks text, status, errors and final address. The fixture starts the server first
 * and the runtime second, and each test finds the device files through the runtime's current
 * instance. Requests finish in three ways here: polled from the test thread, with a blocking send,
 * or awaited by a routine while frames are stepped. Time-outs are driven by stepping the runtime's
 * clock, so a request has to reach the server before the clock moves.
 */
#include "platform/engine/web_request.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/routine.h"
#include "platform/engine/scheduler.h"
#include "platform/files/device_files.h"
#include "support/engine_fixture.h"
#include "support/tls_server.h"

namespace qm::engine {
namespace {

using namespace std::chrono_literals;

// Waits for the HTTP I/O thread, never for time to pass: the clock is stepped.
bool WaitDone(const WebRequest& request) {
  // The limit is real time on the steady clock, so a request that never ends fails its test after
  // about 10 s instead of hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!request.IsDone() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  // The state is read once more after the loop, so a request that ended just as the deadline
  // passed still counts as done.
  return request.IsDone();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk when the helper returns. Binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
}

testing::TestServer::Options Plain() {
  testing::TestServer::Options options;
  options.tls = false;
  return options;
}

struct WebRequestTest : ::testing::Test {
  // The server outlives the runtime: the runtime's client closes its kept connections as it ends,
  // so the server's stop does not wait out their keep-alive time.
  testing::TestServer server{Plain()};
  testing::EngineRuntime runtime;
  // Members are built in the order they are declared, so the runtime already exists when the
  // current device files are looked up.
  files::DeviceFiles& files = files::DeviceFiles::Current();
};

TEST_F(WebRequestTest, GetsOverHttpAndCountsAnErrorStatusAsAnError) {
  server.Reply("GET", "/module.bin", 200, "MODULE", "application/octet-stream",
               {{"X-Trace", "t1"}});
  server.Reply("GET", "/missing", 404, "gone");

  auto ok = WebRequest::Get(server.Url() + "/module.bin");
  // No frame is stepped between this call and the check, so the request has to finish without help
  // from the main loop.
  ok->Send();
  ASSERT_TRUE(WaitDone(*ok));
  EXPECT_EQ(ok->Error(), "");
  EXPECT_EQ(ok->StatusCode(), 200);
  EXPECT_EQ(ok->Text(), "MODULE");
  EXPECT_EQ(ok->Bytes().size(), 6u);
  // The server sent `X-Trace`; asking for `x-trace` shows that the lookup ignores case.
  EXPECT_EQ(ok->Header("x-trace"), "t1");
  EXPECT_FLOAT_EQ(ok->Progress(), 1.0f);

  // The blocking form needs no frame loop.
  auto missing = WebRequest::Get(server.Url() + "/missing");
  missing->SendBlocking();
  EXPECT_TRUE(missing->IsDone());
  EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(missing->IsHttpError());
  EXPECT_EQ(missing->StatusCode(), 404);

  // Callers that care where the bytes came from read the address after redirects.
  server.Redirect("/moved", "/module.bin");
  auto moved = WebRequest::Get(server.Url() + "/moved");
  // Before anything is sent the final address is simply the one asked for; after the redirect it
  // is that of `/module.bin`.
  EXPECT_EQ(moved->FinalUrl(), server.Url() + "/moved");
  moved->SendBlocking();
  EXPECT_EQ(moved->Text(), "MODULE");
  EXPECT_EQ(moved->FinalUrl(), server.Url() + "/module.bin");

  // This relies on nothing listening on port 1 of the local machine, so the connection is refused
  // at once.
  auto refused = WebRequest::Get("http://127.0.0.1:1/nothing");
  refused->SendBlocking();
  EXPECT_EQ(refused->Error(), "Cannot connect to destination host");
  auto odd = WebRequest::Get("ftp://example.test/x");
  odd->SendBlocking();
  EXPECT_TRUE(odd->Failed());
}

TEST_F(WebRequestTest, ReadsDeviceFilesAndStreamingAssetsOffTheMainThread) {
  WriteFile(files.StreamingAssetsFolder() / "distroConfig.bytes", "packed");
  WriteFile(files.ToHost(files.FilesPath() + "/hotfix/game.so"), "downloaded");

  auto packed = WebRequest::Get(files.StreamingAssetsPath() + "/distroConfig.bytes");
  packed->Send();
  ASSERT_TRUE(WaitDone(*packed));
  EXPECT_EQ(packed->Text(), "packed");

  auto local = WebRequest::Get("file://" + files.FilesPath() + "/hotfix/game.so");
  local->SendBlocking();
  EXPECT_EQ(local->Text(), "downloaded");

  // A missing asset ends as a failed request with empty text; it does not throw at the caller.
  auto absent = WebRequest::Get(files.StreamingAssetsPath() + "/nope.bytes");
  absent->SendBlocking();
  EXPECT_TRUE(absent->Failed());
  EXPECT_TRUE(absent->Text().empty());
  // One `..` cancels `data` and the next climbs above the device's root, so the request has to
  // fail instead of reading the host's own file.
  auto escape = WebRequest::Get("file:///data/../../etc/passwd");
  escape->SendBlocking();
  EXPECT_TRUE(escape->Failed());
}

TEST_F(WebRequestTest, ARoutineWaitsForTheRequestAcrossFrames) {
  server.Hold("/slow", 200, "late");
  std::string seen;
  // The lambda captures nothing, because a coroutine does not keep its closure alive. The address
  // is a parameter by value and so lives in the coroutine's own frame, while `seen` points at a
  // local that has to outlast the routine.
  auto fetch = [](std::string url, std::string* seen) -> Routine {
    auto request = WebRequest::Get(std::move(url));
    request->Send();
    co_await request;
    *seen = request->Failed() ? request->Error() : request->Text();
  };
  runtime.Engine().GetScheduler().Start(fetch(server.Url() + "/slow", &seen));
  // The request is known to be at the server before frames run, so the three frames below pass
  // with an answer really outstanding.
  ASSERT_TRUE(server.WaitForRequests(1));
  runtime.Frames(3);
  EXPECT_EQ(seen, "");
  server.Release();
  // The answer comes on the HTTP thread; frames go on until it has reached the routine.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // An error text fills `seen` too, so a failed request leaves the loop at once and shows up in
  // the comparison below.
  while (seen.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
    runtime.Frame();
  }
  EXPECT_EQ(seen, "late");
}

TEST_F(WebRequestTest, TimesOutOnTheRuntimesClockAndReleaseAborts) {
  server.Hold("/stuck");
  auto stuck = WebRequest::Get(server.Url() + "/stuck");
  stuck->SetTimeout(2);
  stuck->Send();
  ASSERT_TRUE(server.WaitForRequests(1));
  // 3 s is past the 2 s limit, so the time-out falls due without any real waiting.
  runtime.Clock().Advance(3s);
  ASSERT_TRUE(WaitDone(*stuck));
  EXPECT_EQ(stuck->Error(), "Request timeout");

  auto dropped = WebRequest::Get(server.Url() + "/stuck");
  dropped->Send();
  // The server's count goes on from the first request, so the second one is awaited as number 2.
  ASSERT_TRUE(server.WaitForRequests(2));
  dropped->Release();
  // There is no wait here: releasing has to finish the request before it returns.
  EXPECT_TRUE(dropped->IsDone());
  EXPECT_EQ(dropped->Error(), "Request aborted");
  server.Release();
}

TEST_F(WebRequestTest, SavesALargeBodyToAFileWithoutKeepingIt) {
  server.Large("/package.zip", 3 * 1024 * 1024);
  const auto target = runtime.DeviceFolder() / "package.zip";
  auto download = WebRequest::Get(server.Url() + "/package.zip");
  // The target is set before sending, so the body goes to the file as it arrives and the text
  // stays empty, while the received count still reaches 3 * 1024 * 1024 = 3145728.
  download->SaveToFile(target);
  download->SendBlocking();
  EXPECT_EQ(download->Error(), "");
  EXPECT_EQ(std::filesystem::file_size(target), 3u * 1024 * 1024);
  EXPECT_TRUE(download->Text().empty());
  EXPECT_EQ(download->ReceivedBytes(), 3u * 1024 * 1024);

  // This reply has a body, `no`, which must not end up in the target file when the status is an
  // error.
  server.Reply("GET", "/forbidden.zip", 403, "no");
  auto refused = WebRequest::Get(server.Url() + "/forbidden.zip");
  refused->SaveToFile(runtime.DeviceFolder() / "forbidden.zip");
  refused->SendBlocking();
  EXPECT_EQ(refused->Error(), "HTTP/1.1 403 Forbidden");
  EXPECT_FALSE(std::filesystem::exists(runtime.DeviceFolder() / "forbidden.zip"));
}

}  // namespace
}  // namespace qm::engine
