/*
 * Writes console text into a pipe and checks which commands it runs. The fixture registers an echo
 * command that appends its argument to heard_, and each test starts the console on the pipe's read
 * end, types, and pumps the main loop until the expected number of arguments is there.
 */
#include "host/developer_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/ports/developer_console.h"
#include "support/async_pump.h"
#include "support/test_runtime.h"

namespace qm::host {
namespace {

class DeveloperConsoleInputTest : public ::testing::Test {
 protected:
  DeveloperConsoleInputTest() {
    EXPECT_EQ(pipe(pipe_), 0);
    auto& console = ports::DeveloperConsole::Current();
    console.Register({"Test",
                      "echo",
                      "records its argument",
                      {"text"},
                      [this](const std::vector<std::string>& args) { heard_.push_back(args[0]); }});
    console.SetEnabled(true);
  }
  ~DeveloperConsoleInputTest() override {
    // The end-of-input test closes the write end itself and sets it to -1, so it is not closed
    // twice.
    if (pipe_[1] >= 0) close(pipe_[1]);
    close(pipe_[0]);
  }
  void Type(const std::string& text) {
    ASSERT_EQ(write(pipe_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  testing::TestRuntime runtime_;
  int pipe_[2] = {-1, -1};
  std::vector<std::string> heard_;  // main thread only
};

TEST_F(DeveloperConsoleInputTest, LinesRunOnTheMainThreadInOrder) {
  StartDeveloperConsole(runtime_.Get(), pipe_[0]);
  // The third command is cut inside its name, so it runs only if the reader keeps the partial line
  // until the next write.
  Type("echo one\r\necho \"two words\"\nec");
  Type("ho three\n");
  ASSERT_TRUE(testing::PumpUntil([&] { return heard_.size() == 3; }));
  EXPECT_EQ(heard_, (std::vector<std::string>{"one", "two words", "three"}));
  EXPECT_THROW(StartDeveloperConsole(runtime_.Get(), pipe_[0]), InvalidOperationError);
}

TEST_F(DeveloperConsoleInputTest, ALastLineCountsAtEndOfInputAndOverlongLinesAreDropped) {
  StartDeveloperConsole(runtime_.Get(), pipe_[0]);
  Type("echo " + std::string(DeveloperConsoleInput::kMaxLine + 10, 'x') + "\necho last");
  // The last line has no newline: closing the write end is what completes it.
  close(pipe_[1]);
  pipe_[1] = -1;
  ASSERT_TRUE(testing::PumpUntil([&] { return heard_.size() == 1; }));
  EXPECT_EQ(heard_.front(), "last");
  EXPECT_TRUE(runtime_.Logged("a console line longer than 64 KiB was dropped"));
}

}  // namespace
}  // namespace qm::host
