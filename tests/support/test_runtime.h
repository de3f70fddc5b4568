#pragma once

// A runtime for one test: a fresh device folder, a stepped clock, and the console's lines kept
// for assertions. Make a second one on the same folder to restart the app. The test's thread
// calls it; lines logged on any thread are captured under a lock.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/time/clock.h"

namespace qm::testing {

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& child) const { return path_ / child; }

 private:
  std::filesystem::path path_;
};

class TestRuntime {
 public:
  // A new runtime on `deviceFolder`, or on a temporary folder of its own.
  explicit TestRuntime(std::optional<std::filesystem::path> deviceFolder = std::nullopt);
  ~TestRuntime();

  Runtime& Get() { return *runtime_; }
  SteppedClock& Clock() { return *clock_; }
  const std::filesystem::path& DeviceFolder() const { return runtime_->DeviceFolder(); }

  // Lines written to the console so far, as "Kind: text".
  std::vector<std::string> Lines() const;
  bool Logged(const std::string& fragment) const;
  // How many lines hold `fragment`.
  int CountLogged(const std::string& fragment) const;
  void ClearLines();

 private:
  std::unique_ptr<TempFolder> ownFolder_;
  std::unique_ptr<Runtime> runtime_;
  SteppedClock* clock_ = nullptr;
  struct Capture {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Capture> capture_ = std::make_shared<Capture>();
};

// The project's source folder, for fixtures under tests/ and resources/.
std::filesystem::path SourceFolder();
// The build folder, for fixtures made at build time.
std::filesystem::path BinaryFolder();

}  // namespace qm::testing
