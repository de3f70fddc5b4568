// Text services that any thread may use at once: compiled patterns, the random source, the
// device culture and GUIDs.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/text/culture.h"
#include "platform/text/guid.h"
#include "platform/text/pattern.h"
#include "platform/text/random.h"
#include "support/test_runtime.h"

namespace qm::text {
namespace {

TEST(SharedUse, ManyThreadsShareOnePatternRandomSourceAndCulture) {
  // Declared before the references and threads that use it, so it outlives them.
  testing::TestRuntime runtime;
  const Pattern pattern("(\\d+)-(\\w+)");
  DeviceCulture& culture = DeviceCulture::Current();
  Random& random = Random::Current();
  // Workers only count faults; the single expectation runs after they finish.
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value, because the loop changes it while threads run.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const std::string text = "id " + std::to_string(i) + "-x" + std::to_string(t);
        const auto found = pattern.Search(text);
        if (!found || found->Group(1) != std::to_string(i)) ++faults;
        const double value = random.NextDouble(-5, 5);
        // The range includes -5 and excludes 5.
        if (value < -5 || value >= 5) ++faults;
        culture.Set(t % 2 == 0 ? "vi-VN" : "zh-CN");
        const std::string name = culture.Culture().Name();
        // Another thread may have set the culture in between, so either name is right; only a
        // mixed or damaged one counts as a fault.
        if (name != "vi-VN" && name != "zh-CN") ++faults;
        if (Guid::NewGuid().IsEmpty()) ++faults;
      }
    });
  }
  // Joining comes first, so the count is final and no thread still uses the runtime when it is
  // destroyed.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(faults.load(), 0);
}

}  // namespace
}  // namespace qm::text
