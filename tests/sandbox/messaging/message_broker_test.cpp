// The desk's message broker: a host killed at any moment leaves nothing running once its folder's
// leftover is ended, even when it was killed before it could note the broker's process.

#include "sandbox/messaging/message_broker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

// Whether a live process runs with `config` as one of its arguments.
bool RunsWith(const std::filesystem::path& config) {
  const std::string argument = '\0' + config.string() + '\0';
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream command(entry.path() / "cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(command)),
                           std::istreambuf_iterator<char>());
    if (line.find(argument) != std::string::npos) return true;
  }
  return false;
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

}  // namespace
}  // namespace qm::sandbox
