// The desk's message broker: a host killed at any moment leaves nothing running once its folder's
// leftover is ended, even when it was killed before it could note the broker's process.

#include "sandbox/messaging/message_broker.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "sandbox/process/processes.h"
#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

// Whether a live process runs with `config` as one of its arguments.
bool RunsWith(const std::filesystem::path& config) {
  return !ProcessesRunningWith(config.string()).empty();
}

TEST(MessageBrokerTest, ALeftOverBrokerIsFoundByItsFolderAlone) {
  testing::TempFolder scratch;
  const auto folder = scratch.Path() / "broker";
  std::string why;
  const auto broker = MessageBroker::Start(folder, why);
  if (!broker) GTEST_SKIP() << why;
  ASSERT_TRUE(RunsWith(folder / "mosquitto.conf"));

  MessageBroker::EndLeftOver(scratch.Path() / "other");
  EXPECT_TRUE(RunsWith(folder / "mosquitto.conf"));
  MessageBroker::EndLeftOver(folder);
  // The kill lands soon after, not at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (RunsWith(folder / "mosquitto.conf") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(RunsWith(folder / "mosquitto.conf"));
}

// The host's stand-in is a forked copy of this test that starts a broker and then waits for its
// SIGKILL; nobody ends the broker but the kernel.
TEST(MessageBrokerTest, AHostKilledWithSigkillTakesItsBrokerWithIt) {
  if (::access("/usr/sbin/mosquitto", X_OK) != 0 && ::access("/usr/bin/mosquitto", X_OK) != 0) {
    GTEST_SKIP() << "Mosquitto is not installed";
  }
  testing::TempFolder scratch;
  const auto folder = scratch.Path() / "broker";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t host = ::fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    ::close(ready[0]);
    std::string why;
    auto broker = MessageBroker::Start(folder, why);
    const char answer = broker ? 'y' : 'n';
    [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
    for (;;)
      ::pause();
  }
  ::close(ready[1]);
  char answer = 0;
  const auto got = ::read(ready[0], &answer, 1);
  ::close(ready[0]);
  ASSERT_EQ(got, 1);
  ASSERT_EQ(answer, 'y');
  ASSERT_TRUE(RunsWith(folder / "mosquitto.conf"));

  ::kill(host, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(host, &status, 0), host);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (RunsWith(folder / "mosquitto.conf") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool left = RunsWith(folder / "mosquitto.conf");
  MessageBroker::EndLeftOver(folder);  // whatever the outcome, nothing stays behind
  EXPECT_FALSE(left);
}

}  // namespace
}  // namespace qm::sandbox
