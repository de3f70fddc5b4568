#include "sandbox/process/processes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_runtime.h"

namespace qm::sandbox {
namespace {

// A folder laid out as /proc is: one folder per process, named by its pid, with the command line
// as NUL-ended arguments in "cmdline".
class FakeProcesses {
 public:
  const std::filesystem::path& Path() const { return scratch_.Path(); }
  void Add(const std::string& name, const std::string& commandLine) {
    std::filesystem::create_directories(Path() / name);
    std::ofstream(Path() / name / "cmdline", std::ios::binary) << commandLine;
  }

 private:
  testing::TempFolder scratch_;
};

TEST(ProcessesTest, OnlyAWholeArgumentOfACommandLineThatReadsCounts) {
  using namespace std::string_literals;
  const std::string config = "/x/broker/mosquitto.conf";
  FakeProcesses processes;
  processes.Add("101", "/usr/sbin/mosquitto\0-c\0"s + config + '\0');
  processes.Add("102", "/usr/sbin/mosquitto\0-c\0"s + config + ".bak\0"s);
  processes.Add("103", "/usr/sbin/mosquitto\0-c\0/y"s + config + '\0');
  processes.Add("104", config + '\0');  // the program itself
  processes.Add("self", "/usr/sbin/mosquitto\0-c\0"s + config + '\0');
  processes.Add("1", "/usr/sbin/mosquitto\0-c\0"s + config + '\0');
  processes.Add(std::to_string(::getpid()), "/usr/sbin/mosquitto\0-c\0"s + config + '\0');
  processes.Add("-7", "/usr/sbin/mosquitto\0-c\0"s + config + '\0');
  // A process that ended after the folder was listed, and one whose line cannot be read.
  std::filesystem::create_directories(processes.Path() / "105");
  std::filesystem::create_directories(processes.Path() / "106" / "cmdline");

  auto found = ProcessesRunningWith(config, processes.Path());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<pid_t>{101, 104}));
  EXPECT_TRUE(ProcessesRunningWith(config, processes.Path() / "missing").empty());
}

}  // namespace
}  // namespace qm::sandbox
