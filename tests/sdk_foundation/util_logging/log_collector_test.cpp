#include "sdk_foundation/util/log_collector.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/async/timer_service.h"
#include "platform/base/console.h"
#include "platform/http/http_message.h"
#include "platform/java/java_bridge.h"
#include "platform/text/strings.h"
#include "sandbox/android/log_reader_stand_in.h"
#include "sandbox/java/fake_java_bridge.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"
#include "support/tls_server.h"

namespace ZaraDuz::Util {
namespace {

using namespace std::chrono_literals;
using qm::testing::PumpUntil;
using qm::testing::RawServer;
using qm::testing::TestServer;

TestServer::Options PlainHttp() {
  TestServer::Options options;
  options.tls = false;
  return options;
}

class LogCollectorTest : public ::testing::Test {
 protected:
  LogCollectorTest()
      : server_(PlainHttp()),
        bridge_(static_cast<qm::sandbox::FakeJavaBridge&>(runtime_.Get().Set<qm::java::JavaBridge>(
            std::make_unique<qm::sandbox::FakeJavaBridge>()))),
        reader_(bridge_) {
    server_.Reply("POST", "/log", 200, R"({"err":0,"msg":"ok"})", "application/json");
  }

  std::vector<std::string> Lines(std::size_t count, const std::string& prefix = "line") {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
      lines.push_back(prefix + std::to_string(i));
    return lines;
  }

  // Steps the clock through the three pauses of an upload whose every attempt fails: each pause
  // is still running 1 ms before its end, with no new attempt, and then ends. `failed(n)` holds
  // once attempt n has failed; `attempts()` counts the attempts that reached the server. The
  // count is not read back after a pause's end: the timer that ends it starts the next attempt
  // at once, which may reach the server before the step returns.
  void StepThroughThePauses(const std::function<std::size_t()>& attempts,
                            const std::function<bool(std::size_t)>& failed) {
    auto& timers = qm::TimerService::Current();
    std::size_t attempt = 0;
    for (const auto pause : {339ms, 452ms, 565ms}) {
      ++attempt;
      ASSERT_TRUE(PumpUntil([&] { return failed(attempt) && timers.PendingCount() == 1; }));
      runtime_.Clock().Advance(pause - 1ms);
      EXPECT_EQ(attempts(), attempt);
      EXPECT_EQ(timers.PendingCount(), 1u);
      runtime_.Clock().Advance(1ms);
    }
  }

  // The server outlives the runtime, whose end closes the kept connections.
  TestServer server_;
  TestServer other_{PlainHttp()};
  qm::testing::TestRuntime runtime_;
  qm::sandbox::FakeJavaBridge& bridge_;
  qm::sandbox::LogReaderStandIn reader_;
};

TEST_F(LogCollectorTest, LineFormsCarryThreadTimeAndKind) {
  LogCollector collector;
  runtime_.Clock().SetUtc(
      qm::Clock::UtcTime(std::chrono::sys_days{std::chrono::year{2024} / 1 / 31} + 10h));
  const auto prefix = "[" + std::to_string(qm::CurrentThreadNumber()) + "] 2024-01-31T10:00:00 ";
  collector.ReceivedNuvraLog("t", "stack", qm::LogKind::Warning);
  collector.ReceivedNuvraLog("plain", "stack", qm::LogKind::Log);
  collector.ReceivedNuvraLog("bare", "", qm::LogKind::Error);
  collector.Label("marker");
  collector.Start(server_.Url() + "/log", "s1");
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(1));
  EXPECT_EQ(server_.Requests()[0].body, prefix + "W t\nstack\n" + prefix + "I plain\n" + prefix +
                                            "E bare\n" + prefix + "L marker");
  EXPECT_EQ(LogCollector::LogTypeToString(qm::LogKind::Exception), "E");
  EXPECT_EQ(LogCollector::LogTypeToString(qm::LogKind::Assert), "A");
  EXPECT_EQ(LogCollector::LogTypeToString(static_cast<qm::LogKind>(9)), "V");
}

// Whoever hands a line in, the uploaded text has one line for it (and one for a stack trace):
// a line break from outside shows escaped and cannot pass for a line of the collector's own.
TEST_F(LogCollectorTest, TextFromOutsideCannotStartALineOfItsOwn) {
  LogCollector collector;
  runtime_.Clock().SetUtc(
      qm::Clock::UtcTime(std::chrono::sys_days{std::chrono::year{2024} / 1 / 31} + 10h));
  const auto prefix = "[" + std::to_string(qm::CurrentThreadNumber()) + "] 2024-01-31T10:00:00 ";
  collector.ReceivedLog("logcat\n[9] 2024-01-31T10:00:00 E forged");
  collector.ReceivedNuvraLog("t\r\nW forged", "at A()\nat B()\x1b[2K", qm::LogKind::Error);
  collector.Label("mark\u2028er");
  collector.Start(server_.Url() + "/log", "s1");
  ASSERT_EQ(reader_.Get().starts, 1);
  // The Java reader's lines come from the whole device's log.
  EXPECT_TRUE(reader_.Emit("java\rI forged\n\x1b[1A\u0085\xff"));
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(1));
  EXPECT_EQ(server_.Requests()[0].body, "logcat\\n[9] 2024-01-31T10:00:00 E forged\n" + prefix +
                                            "E t\\r\\nW forged\n" + "at A()\\nat B()\\x1b[2K\n" +
                                            prefix + "L mark\\u2028er\n" +
                                            "java\\rI forged\\n\\x1b[1A\\u0085\\xff");
}

TEST_F(LogCollectorTest, TheJavaReaderFeedsBatchesThatFlushPastFiveHundredLines) {
  LogCollector collector;
  collector.Start(server_.Url() + "/log", "session-7");
  ASSERT_EQ(reader_.Get().starts, 1);
  EXPECT_EQ(reader_.Get().arguments, std::nullopt);
  qm::Log::Info("the console is not read while the Java reader serves");
  const auto lines = Lines(501);
  std::thread javaReader([&] {
    for (std::size_t i = 0; i < 500; ++i)
      reader_.Emit(lines[i]);
  });
  javaReader.join();
  EXPECT_EQ(collector.WaitingLines(), 500u);
  EXPECT_EQ(server_.RequestCount(), 0u);
  reader_.Emit(lines[500]);
  ASSERT_TRUE(server_.WaitForRequests(1));
  const auto request = server_.Requests()[0];
  EXPECT_EQ(request.Header("Content-Type"), "text/plain");
  EXPECT_EQ(request.Header("LOG-ID"), "1");
  EXPECT_EQ(request.Header("SESSION-ID"), "session-7");
  EXPECT_EQ(request.Header("Content-Encoding"), "gzip");
  EXPECT_EQ(request.body /* the server inflates it */, qm::text::Join(lines, "\n"));

  // A line 60.5 s after the last flush starts one too.
  ASSERT_TRUE(PumpUntil([&] { return !collector.IsFlushing(); }));
  runtime_.Clock().Advance(60s);
  reader_.Emit("at 60 s");
  EXPECT_EQ(collector.WaitingLines(), 1u);
  runtime_.Clock().Advance(500ms);
  reader_.Emit("at 60.5 s");
  ASSERT_TRUE(server_.WaitForRequests(2));
  EXPECT_EQ(server_.Requests()[1].body, "at 60 s\nat 60.5 s");
  EXPECT_EQ(server_.Requests()[1].Header("LOG-ID"), "2");
  EXPECT_FALSE(server_.Requests()[1].HasHeader("Content-Encoding"));

  collector.Stop();
  EXPECT_EQ(reader_.Get().stops, 1);
  EXPECT_FALSE(reader_.Emit("after the stop"));
}

TEST_F(LogCollectorTest, GzipFromFiveHundredBytesAndTheServersRefusalEndsTheUpload) {
  server_.Reply("POST", "/refuse", 200, R"({"err":3,"msg":"bad"})", "application/json");
  LogCollector collector;
  collector.Start(server_.Url() + "/log", "s");
  collector.ReceivedLog(std::string(499, 'x'));
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(1));
  EXPECT_FALSE(server_.Requests()[0].HasHeader("Content-Encoding"));
  ASSERT_TRUE(PumpUntil([&] { return !collector.IsFlushing(); }));
  collector.ReceivedLog(std::string(500, 'y'));
  ASSERT_TRUE(PumpUntil([&] {
    collector.Flush();
    return server_.RequestCount() == 2;
  }));
  EXPECT_EQ(server_.Requests()[1].body, std::string(500, 'y'));

  collector.Start(server_.Url() + "/refuse", "s");
  collector.ReceivedLog("rejected");
  ASSERT_TRUE(PumpUntil([&] {
    collector.Flush();
    return runtime_.Logged("failed post to log server, err 3: bad");
  }));
  EXPECT_EQ(server_.RequestCount(), 3u);
}

TEST_F(LogCollectorTest, ConnectionFailuresPauseOnTheClockThenTheLinesAreLost) {
  RawServer raw(RawServer::Mode::CloseAtOnce);
  LogCollector collector;
  collector.Start(raw.Url() + "/log", "s9");
  collector.ReceivedLog("doomed");
  collector.Flush();
  StepThroughThePauses([&] { return raw.Accepted(); },
                       [&](std::size_t attempt) { return raw.Accepted() == attempt; });
  const auto lost = "Failed to upload log 1 to " + raw.Url() + "/log/s9, log Lost";
  ASSERT_TRUE(PumpUntil([&] { return runtime_.Logged(lost); }));
  EXPECT_EQ(raw.Accepted(), 3u);
}

// A null answer, as "null" or as no text, starts the next attempt at once; three lose the lines.
// An error status drops them at once and silently.
TEST_F(LogCollectorTest, NullAnswersAreTriedAgainAtOnceAndAnErrorStatusDropsTheLines) {
  auto& timers = qm::TimerService::Current();
  for (const auto* body : {"null", ""}) {
    SCOPED_TRACE(body);
    const auto path = std::string("/null-") + (*body ? "text" : "empty");
    server_.Reply("POST", path, 200, body, "application/json");
    const auto before = server_.RequestCount();
    LogCollector collector;
    collector.Start(server_.Url() + path, "s");
    collector.ReceivedLog("unanswered");
    collector.Flush();
    // The clock stands still: no pause comes between the attempts.
    ASSERT_TRUE(PumpUntil([&] {
      return runtime_.Logged("Failed to upload log 1 to " + server_.Url() + path + "/s");
    }));
    EXPECT_EQ(server_.RequestCount(), before + 3);
    EXPECT_EQ(timers.PendingCount(), 0u);
  }

  server_.Reply("POST", "/unavailable", 503, R"({"err":0,"msg":"ok"})", "application/json");
  runtime_.ClearLines();
  const auto before = server_.RequestCount();
  LogCollector collector;
  collector.Start(server_.Url() + "/unavailable", "s");
  collector.ReceivedLog("dropped");
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(before + 1));
  ASSERT_TRUE(PumpUntil([&] { return !collector.IsFlushing(); }));
  runtime_.Clock().Advance(5s);
  EXPECT_EQ(server_.RequestCount(), before + 1);
  EXPECT_FALSE(runtime_.Logged("Failed to upload log"));
  EXPECT_FALSE(runtime_.Logged("failed post to log server"));
  // Not kept for a later upload either.
  collector.ReceivedLog("next");
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(before + 2));
  EXPECT_EQ(server_.Requests().back().body, "next");
}

// An answer that does not read is logged, and the next attempt follows after the pause. One
// larger than a JSON reply may be does not read either: it is not held to be parsed.
TEST_F(LogCollectorTest, AnAnswerThatDoesNotReadIsLoggedAndTriedAgainAfterThePause) {
  server_.Reply("POST", "/html", 200, "<html>busy</html>", "text/html");
  server_.Reply("POST", "/large", 200,
                R"({"err":7,"msg":")" + std::string(qm::http::kJsonReplyLimit, 'm') + "\"}",
                "application/json");
  for (const std::string path : {"/html", "/large"}) {
    SCOPED_TRACE(path);
    runtime_.ClearLines();
    const auto before = server_.RequestCount();
    LogCollector collector;
    collector.Start(server_.Url() + path, "s");
    collector.ReceivedLog("unread");
    collector.Flush();
    // Logged just before the pause begins.
    StepThroughThePauses([&] { return server_.RequestCount() - before; },
                         [&](std::size_t attempt) {
                           return runtime_.CountLogged("log upload: ") == static_cast<int>(attempt);
                         });
    ASSERT_TRUE(PumpUntil([&] {
      return runtime_.Logged("Failed to upload log 1 to " + server_.Url() + path + "/s");
    }));
    EXPECT_EQ(server_.RequestCount() - before, 3u);
    EXPECT_FALSE(runtime_.Logged("failed post to log server"));
  }
}

// Holds the answers to POSTs of one path and frees them in turn: the n-th answer goes out once
// `Open()` has been called n times, however late its handler starts to wait. (A release that
// frees only the handlers already waiting would be lost when it came between the server's record
// of the request and its handler's wait.) Frees everything when it ends, so the server can stop.
class Gate {
 public:
  Gate(TestServer& server, const std::string& path, std::string body) {
    server.Route("POST", path,
                 [state = state_, body](const httplib::Request&, httplib::Response& response) {
                   std::unique_lock lock(state->mutex);
                   const auto turn = ++state->arrived;
                   state->changed.wait(lock, [&] { return state->opened >= turn || state->ended; });
                   response.status = 200;
                   response.set_content(body, "application/json");
                 });
  }
  ~Gate() {
    {
      std::lock_guard lock(state_->mutex);
      state_->ended = true;
    }
    state_->changed.notify_all();
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  void Open() {
    {
      std::lock_guard lock(state_->mutex);
      ++state_->opened;
    }
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t arrived = 0;
    std::size_t opened = 0;
    bool ended = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(LogCollectorTest, ARestartSendsTheOldLinesToTheOldSessionEvenWhileAFlushRuns) {
  other_.Reply("POST", "/log", 200, R"({"err":0})", "application/json");
  Gate held(server_, "/held", R"({"err":0})");
  LogCollector collector;
  collector.ReceivedLog("before any address");
  collector.Flush();
  EXPECT_EQ(collector.WaitingLines(), 1u);  // no address: the line waits

  collector.Start(server_.Url() + "/held", "old");
  collector.Flush();
  ASSERT_TRUE(server_.WaitForRequests(1));
  EXPECT_EQ(server_.Requests()[0].body, "before any address");
  collector.ReceivedLog("late");
  collector.Start(other_.Url() + "/log", "new");  // its stop finds the held flush running
  collector.ReceivedLog("new line");
  held.Open();
  ASSERT_TRUE(server_.WaitForRequests(2));
  EXPECT_EQ(server_.Requests()[1].body, "late");
  EXPECT_EQ(server_.Requests()[1].Header("SESSION-ID"), "old");
  held.Open();
  ASSERT_TRUE(PumpUntil([&] {
    collector.Flush();
    return other_.RequestCount() == 1;
  }));
  EXPECT_EQ(other_.Requests()[0].body, "new line");
  EXPECT_EQ(other_.Requests()[0].Header("SESSION-ID"), "new");
}

TEST_F(LogCollectorTest, WithoutTheJavaReaderTheConsoleIsCollected) {
  reader_.Get().canRead = false;
  LogCollector collector;
  collector.Start(server_.Url() + "/log", "s");
  qm::Log::Warning("from the console");
  qm::Slot<qm::Console>().Write(qm::LogKind::Error, "page\nE forged", "at A()\nat B()");
  EXPECT_EQ(collector.WaitingLines(), 2u);
  collector.Stop();
  ASSERT_TRUE(server_.WaitForRequests(1));
  const auto body = server_.Requests()[0].body;
  EXPECT_NE(body.find(" W from the console\n"), std::string::npos);
  EXPECT_NE(body.find(" E page\\nE forged\nat A()\\nat B()"), std::string::npos) << body;
  EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 2);
  qm::Log::Info("after the stop");
  EXPECT_EQ(collector.WaitingLines(), 0u);
}

}  // namespace
}  // namespace ZaraDuz::Util
