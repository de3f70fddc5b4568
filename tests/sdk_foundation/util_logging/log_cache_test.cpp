#include "sdk_foundation/util/log_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/async/timer_service.h"
#include "platform/base/console.h"
#include "platform/files/device_files.h"
#include "platform/files/file_reader.h"
#include "sdk_foundation/util/log_utils.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace ZaraDuz::Util {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LogCacheTest : public ::testing::Test {
 protected:
  fs::path Host(const std::string& device) {
    return qm::files::DeviceFiles::Current().ToHost(device);
  }
  std::string Read(const std::string& device) {
    return fs::exists(Host(device)) ? qm::files::ReadFileText(Host(device)) : "<none>";
  }
  void Write(const std::string& device, const std::string& text) {
    fs::create_directories(Host(device).parent_path());
    std::ofstream(Host(device)) << text;
  }
  // The writer has finished its pass and waits for the next interval.
  bool WriterWaits() {
    return qm::testing::PumpUntil([] { return qm::TimerService::Current().PendingCount() == 1; });
  }
  void Pass(std::chrono::milliseconds interval) {
    runtime_.Clock().Advance(interval);
    ASSERT_TRUE(WriterWaits());
  }
  // Blocks in a thread of its own, so that a writer that never ends fails the test.
  bool EndsInTime(std::function<void()> call) {
    auto done = std::async(std::launch::async, std::move(call));
    return done.wait_for(10s) == std::future_status::ready;
  }

  qm::testing::TestRuntime runtime_;
};

TEST_F(LogCacheTest, ModuleSwitchesAndTheUnprefixedForm) {
  LogUtils::ShowLog("Payment", "x");
  LogUtils::ShowLog("NuvraIAP", "x");
  EXPECT_FALSE(runtime_.Logged("x"));
  LogUtils::SetLogEnbale("Payment", true);
  LogUtils::ShowLog("Payment", "paid");
  LogUtils::ShowLog("Other", "x");
  LogUtils::SetLogEnbale("Other", false);
  LogUtils::ShowLog("Other", "hidden");
  LogUtils::ShowLog("plain off");
  LogUtils::SetShowLogEnabled(true);
  LogUtils::ShowLog("plain on");
  EXPECT_EQ(runtime_.Lines(), (std::vector<std::string>{"Log: [MT] Payment paid",
                                                        "Log: [MT] Other x", "Log: plain on"}));
}

TEST_F(LogCacheTest, EachPassAppendsOneBase64BlockAndAStartKeepsThePreviousFile) {
  Write(LogCache::LogPath(), "previous");
  Write(LogCache::BackupPath(), "older");
  LogUtils::StartLogCache(1000, LogUtils::kDefaultMaxLogSize);
  ASSERT_TRUE(WriterWaits());
  EXPECT_EQ(Read(LogCache::BackupPath()), "previous");
  EXPECT_EQ(Read(LogCache::LogPath()), "<none>");  // an empty batch writes nothing

  qm::Log::Info("abc");
  Pass(1000ms);
  qm::Log::Info("abc");
  Pass(1000ms);
  EXPECT_EQ(Read(LogCache::LogPath()), "YWJjCgo=YWJjCgo=");
  EXPECT_EQ(LogCache::Current().CachedSize(), 2 * 10);  // two bytes a UTF-16 unit

  // A second start only changes the values; the wait that runs still ends at 1000 ms.
  LogUtils::StartLogCache(500, LogUtils::kDefaultMaxLogSize);
  EXPECT_TRUE(runtime_.Logged("[MT] LogCache Has Enabled"));
  Pass(1000ms);
  const std::string afterThird = Read(LogCache::LogPath());
  EXPECT_EQ(afterThird, "YWJjCgo=YWJjCgo=W01UXSBMb2dDYWNoZSBIYXMgRW5hYmxlZAoK");
  qm::Log::Info("\u00e9");  // one UTF-16 unit, two UTF-8 bytes
  runtime_.Clock().Advance(499ms);
  EXPECT_EQ(Read(LogCache::LogPath()), afterThird);
  Pass(1ms);
  EXPECT_EQ(Read(LogCache::LogPath()), afterThird + "w6kKCg==");
  EXPECT_EQ(LogCache::Current().CachedSize(), 2 * (10 + 27 + 3));
  const std::string written = Read(LogCache::LogPath());

  ASSERT_TRUE(EndsInTime([] { LogUtils::StopLogCache(); }));
  EXPECT_TRUE(runtime_.Logged("Warning: [MT] Waiting cancelled."));
  EXPECT_FALSE(LogCache::Current().Enabled());

  // A restart keeps this run's file as the previous one; the clear removes both.
  LogUtils::StartLogCache(1000, LogUtils::kDefaultMaxLogSize);
  ASSERT_TRUE(WriterWaits());
  EXPECT_EQ(Read(LogCache::BackupPath()), written);
  ASSERT_TRUE(EndsInTime([] { LogUtils::ClearLogCache(); }));
  EXPECT_FALSE(fs::exists(Host(LogCache::LogPath())));
  EXPECT_FALSE(fs::exists(Host(LogCache::BackupPath())));
}

// The console hands in each message and stack trace as one line each.
TEST_F(LogCacheTest, AMessageAndItsStackTraceAreOneLineEach) {
  LogUtils::StartLogCache(1000, LogUtils::kDefaultMaxLogSize);
  ASSERT_TRUE(WriterWaits());
  qm::Slot<qm::Console>().Write(qm::LogKind::Error, "a\nforged", "at A()\r\nat B()");
  Pass(1000ms);
  // "a\\nforged\nat A()\\r\\nat B()\n"
  EXPECT_EQ(Read(LogCache::LogPath()), "YVxuZm9yZ2VkCmF0IEEoKVxyXG5hdCBCKCkK");
  ASSERT_TRUE(EndsInTime([] { LogUtils::StopLogCache(); }));
}

TEST_F(LogCacheTest, ABatchThatReachesTheLimitIsDroppedAndEndsTheWriter) {
  LogUtils::StartLogCache(100, 10);  // "abc\n\n" counts 10
  ASSERT_TRUE(WriterWaits());
  qm::Log::Info("abc");
  runtime_.Clock().Advance(100ms);
  ASSERT_TRUE(qm::testing::PumpUntil([&] { return runtime_.Logged("[MT] Has Cache Limit"); }));
  EXPECT_TRUE(runtime_.Logged("[MT] Has Cache Limit.hasCacheCount:0log.Length:10MAX_LOG_SIZE:10"));
  EXPECT_EQ(Read(LogCache::LogPath()), "<none>");
  EXPECT_TRUE(LogCache::Current().Enabled());
  ASSERT_TRUE(EndsInTime([] { LogUtils::StopLogCache(); }));
}

TEST_F(LogCacheTest, StoppingNeverWaitsForAWriterThatDidNotStart) {
  ASSERT_TRUE(EndsInTime([] { LogUtils::StopLogCache(); }));  // never started
  // "mt_last" cannot be replaced: the start fails before its writer runs.
  Write(LogCache::LogPath(), "previous");
  Write(LogCache::BackupPath() + "/blocker", "x");
  LogUtils::StartLogCache(100, LogUtils::kDefaultMaxLogSize);
  EXPECT_TRUE(runtime_.Logged("[MT] StartLogCache"));
  EXPECT_EQ(qm::TimerService::Current().PendingCount(), 0u);
  ASSERT_TRUE(EndsInTime([] { LogUtils::StopLogCache(); }));
  ASSERT_TRUE(EndsInTime([] { LogUtils::ClearLogCache(); }));
  EXPECT_FALSE(fs::exists(Host(LogCache::LogPath())));
  EXPECT_TRUE(runtime_.Logged("Exception occurred when trying to clear log cache: "));
}

}  // namespace
}  // namespace ZaraDuz::Util
