#pragma once

// Kills of the desktop host as a process: a `HostScenario` says what the host is asked to do
// (its arguments), which line shows that a start finished the work ("settled"), and what must
// hold of the phone's folder right after any kill (`damage`) and once a start has settled
// (`unsettled`); both answer what is wrong, empty when nothing is. `HostKillHarness::Run` takes
// a list of kill points: each start is killed at its point (a chain of starts when the point
// says so), the folder is checked, and the next start must settle.
//
// A scenario may settle on any of several lines.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "child_process.h"
#include "kill_points.h"
#include "sandbox/messaging/message_broker.h"
#include "support/test_runtime.h"

namespace qm::testing {

// A simulated phone's storage and, beside it, the sandbox gateway's data; both go with it.
class PhoneFolder {
 public:
  explicit PhoneFolder(std::filesystem::path device) : device_(std::move(device)) {}
  ~PhoneFolder() {
    // The last start was killed: its message broker ends with it, a moment later; one that is
    // still ending is ended here.
    sandbox::MessageBroker::EndLeftOver(device_.string() + "-gateway/broker");
    std::error_code error;
    std::filesystem::remove_all(device_, error);
    std::filesystem::remove_all(std::filesystem::path(device_.string() + "-gateway"), error);
  }
  PhoneFolder(const PhoneFolder&) = delete;
  PhoneFolder& operator=(const PhoneFolder&) = delete;

  const std::filesystem::path& Device() const { return device_; }
  // The app's files directory.
  std::filesystem::path Files() const { return device_ / "data/data/com.quillmarsh.sample/files"; }

 private:
  std::filesystem::path device_;
};

struct HostScenario {
  std::vector<std::string> arguments;  // after "--device DIR"
  std::string settledLine;             // the line of a start that finished the work
  std::string settledText;             // what that line must also hold
  std::function<std::string(const PhoneFolder&)> damage;
  std::function<std::string(const PhoneFolder&)> unsettled;
  // What is wrong with the lines of the start that settled; nothing when empty.
  std::function<std::string(const ChildProcess&)> settledLines;
  std::vector<std::string> orSettled;  // other lines that settle a start as well
  // Shown every start on a phone once it has ended, killed or settled, before the checks.
  std::function<void(const PhoneFolder&, const ChildProcess&)> observe;
};

class HostKillHarness {
 public:
  HostKillHarness(std::string host, HostScenario scenario)
      : host_(std::move(host)), scenario_(std::move(scenario)) {}

  void Run(const std::vector<KillPoint>& points) {
    TempFolder scratch;
    int fresh = 0;
    std::unique_ptr<PhoneFolder> phone;
    for (const auto& point : points) {
      if (!phone || point.freshPhone)
        phone = std::make_unique<PhoneFolder>(scratch / ("phone-" + std::to_string(fresh++)));
      const auto context = point.Describe();
      for (int kill = 0; kill < point.chain; ++kill) {
        StartAndKill(*phone, point);
        EXPECT_EQ(scenario_.damage(*phone), "") << context << ", kill " << kill + 1;
      }
      RestartSettles(*phone, context);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  std::vector<std::string> Arguments(const PhoneFolder& phone) const {
    std::vector<std::string> arguments = {"--device", phone.Device().string()};
    arguments.insert(arguments.end(), scenario_.arguments.begin(), scenario_.arguments.end());
    return arguments;
  }

  void StartAndKill(const PhoneFolder& phone, const KillPoint& point) {
    ChildProcess host(host_, Arguments(phone));
    // A start that takes another road (a phone that holds what this one would make) settles
    // without the line: the kill then lands after the work.
    auto lines = SettledLines();
    lines.insert(lines.begin(), point.after);
    if (!point.after.empty() && host.WaitForAny(lines, std::chrono::seconds(60)) < 0) {
      ADD_FAILURE() << point.Describe() << ": neither the line nor the settled line came\n"
                    << host.Tail();
    }
    host.ReadFor(point.delay);
    host.Kill();
    if (scenario_.observe) scenario_.observe(phone, host);
  }

  void RestartSettles(const PhoneFolder& phone, const std::string& context) {
    ChildProcess host(host_, Arguments(phone));
    const int settled = host.WaitForAny(SettledLines(), std::chrono::seconds(60));
    ASSERT_GE(settled, 0) << context << ": the restart did not settle\n" << host.Tail();
    const auto line = host.LineWith(SettledLines()[settled]);
    EXPECT_NE(line.find(scenario_.settledText), std::string::npos) << context << ": " << line;
    host.Kill();
    if (scenario_.observe) scenario_.observe(phone, host);
    if (scenario_.settledLines) EXPECT_EQ(scenario_.settledLines(host), "") << context;
    EXPECT_EQ(scenario_.unsettled(phone), "") << context;
  }

  std::vector<std::string> SettledLines() const {
    std::vector<std::string> lines = {scenario_.settledLine};
    lines.insert(lines.end(), scenario_.orSettled.begin(), scenario_.orSettled.end());
    return lines;
  }

  std::string host_;
  HostScenario scenario_;
};

// Random kill points through `lines` and from the start (up to `fromStart`), on fresh and on
// previous phones, some in chains.
inline std::vector<KillPoint> RandomKillPoints(std::mt19937& random, int count,
                                               const std::vector<RoadLine>& lines,
                                               std::chrono::microseconds fromStart) {
  std::vector<KillPoint> points;
  std::uniform_int_distribution<std::size_t> pick(0, lines.size());
  std::uniform_int_distribution<int> chain(1, 3);
  std::bernoulli_distribution fresh(0.5);
  for (int i = 0; i < count; ++i) {
    const std::size_t line = pick(random);
    KillPoint point;
    if (line < lines.size()) {
      point.after = lines[line].text;
      point.delay = std::chrono::microseconds(
          std::uniform_int_distribution<int>(0, lines[line].spreadMicroseconds)(random));
    } else {
      point.delay = std::chrono::microseconds(
          std::uniform_int_distribution<long>(0, static_cast<long>(fromStart.count()))(random));
    }
    point.freshPhone = fresh(random);
    point.chain = chain(random);
    points.push_back(point);
  }
  return points;
}

// A damaged preferences file of the app set aside at a start; empty when there is none.
inline std::string DamagedPreferences(const PhoneFolder& phone) {
  std::string found;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(phone.Device(), error), end;
       !error && it != end; it.increment(error)) {
    if (it->path().filename().string().find(".damaged") != std::string::npos)
      found += "damaged preferences set aside: " + it->path().string() + "; ";
  }
  return found;
}

}  // namespace qm::testing
