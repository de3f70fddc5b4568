/*
 * Starts a runtime on the given device folder, or on a temporary one it owns, and puts a stepped
 * clock and a capturing console sink into it. Console lines pass through the sink into a buffer
 * guarded by its own mutex, and the query methods read that buffer under the same lock.
 */
#include "support/test_runtime.h"

#include <cstdlib>
#include <random>

namespace qm::testing {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  path_ = std::filesystem::temp_directory_path() / ("qm-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The `error_code` overload reports a failed removal instead of throwing, which would end the
  // program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestRuntime::TestRuntime(std::optional<std::filesystem::path> deviceFolder) {
  if (!deviceFolder) {
    ownFolder_ = std::make_unique<TempFolder>();
    deviceFolder = ownFolder_->Path();
  }
  runtime_ = std::make_unique<Runtime>(Runtime::Options{.deviceFolder = *deviceFolder});
  clock_ = &static_cast<SteppedClock&>(runtime_->Set<qm::Clock>(std::make_unique<SteppedClock>()));
  auto& console = runtime_->Get<Console>();
  // The sink shares ownership of the buffer, so it does not depend on this object's address or
  // lifetime.
  console.SetSink([capture = capture_](LogKind kind, std::string_view text) {
    std::lock_guard lock(capture->mutex);
    capture->lines.push_back(std::string(LogKindName(kind)) + ": " + std::string(text));
    if (std::getenv("QM_TEST_VERBOSE")) std::fprintf(stderr, "%s\n", capture->lines.back().c_str());
  });
}

TestRuntime::~TestRuntime() {
  // Ended by hand, while the capture and the temporary folder are both still there.
  runtime_.reset();
}

std::vector<std::string> TestRuntime::Lines() const {
  std::lock_guard lock(capture_->mutex);
  return capture_->lines;
}

bool TestRuntime::Logged(const std::string& fragment) const {
  std::lock_guard lock(capture_->mutex);
  for (const auto& line : capture_->lines) {
    if (line.find(fragment) != std::string::npos) return true;
  }
  return false;
}

int TestRuntime::CountLogged(const std::string& fragment) const {
  std::lock_guard lock(capture_->mutex);
  int count = 0;
  for (const auto& line : capture_->lines)
    count += line.find(fragment) != std::string::npos ? 1 : 0;
  return count;
}

void TestRuntime::ClearLines() {
  std::lock_guard lock(capture_->mutex);
  capture_->lines.clear();
}

std::filesystem::path SourceFolder() {
  return QM_SOURCE_DIR;
}

std::filesystem::path BinaryFolder() {
  return QM_BINARY_DIR;
}

}  // namespace qm::testing
