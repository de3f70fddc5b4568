// A process that saves the preferences store over and over, killed with SIGKILL at random
// moments: the store then reads back whole, as the last save that returned or the one under way,
// and never as damaged. QM_E2E_LONG=1 kills many more times (see kill_points.h).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "child_process.h"
#include "kill_points.h"
#include "platform/files/preferences.h"
#include "support/test_runtime.h"

namespace qm::testing {
namespace {

namespace fs = std::filesystem;

std::string Payload(int generation) {
  std::string payload;
  const std::string unit = "generation " + std::to_string(generation) + " | ";
  while (payload.size() < 96 * 1024)
    payload += unit;
  return payload;
}

int LastSaved(const ChildProcess& writer) {
  int last = 0;
  for (const auto& line : writer.Lines()) {
    if (line.starts_with("saved ")) last = std::stoi(line.substr(6));
  }
  return last;
}

TEST(PreferencesKillTest, AStoreKilledWhileSavingReadsBackWholeAsTheLastOrTheNextSave) {
  const unsigned seed = KillSeed();
  std::printf("kill seed %u (QM_E2E_SEED=%u repeats it)\n", seed, seed);
  std::mt19937 random(seed);
  TestRuntime runtime;
  const auto file = runtime.Get().DeviceFolder() / "preferences.json";
  int saved = 0;
  const int kills = LongRun() ? KillCount(200) : 12;
  for (int kill = 0; kill < kills; ++kill) {
    {
      ChildProcess writer(QM_E2E_PREFERENCES_WRITER, {file.string()});
      // The first kills land in the first saves, where the file is still being made.
      const int upTo = kill < 3 ? 2'000 * kill : 60'000;
      writer.WaitForLine("saved ", std::chrono::milliseconds(10'000));
      writer.ReadFor(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, upTo)(random)));
      ASSERT_TRUE(writer.Running()) << writer.Tail();
      writer.Kill();
      saved = std::max(saved, LastSaved(writer));
    }
    files::Preferences read(file);
    const int generation = read.GetInt("generation");
    SCOPED_TRACE("kill " + std::to_string(kill + 1) + ", last save reported " +
                 std::to_string(saved));
    // The save under way when the kill came may have landed whole.
    EXPECT_TRUE(generation == saved || generation == saved + 1) << generation;
    saved = std::max(saved, generation);
    EXPECT_EQ(read.GetString("payload"), Payload(generation));
    EXPECT_EQ(read.GetFloat("half"), static_cast<float>(generation) / 2);
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
          << entry.path();
    }
  }
}

}  // namespace
}  // namespace qm::testing
