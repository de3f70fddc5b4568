#pragma once

// The host's command line (see docs: `quillmarsh-host --help`). Parsed once on the main thread.

#include <filesystem>
#include <optional>
#include <string>

namespace qm::host {

struct HostOptions {
  std::filesystem::path device;   // the simulated phone's storage
  std::string distro = "global";  // a known name, or the path of a JSON file
  std::optional<std::filesystem::path> distroFile;
  std::optional<std::filesystem::path> settings;
  bool headless = false;
  bool tour = false;
  std::optional<std::filesystem::path> screenshots;
  std::optional<double> quitAfter;  // seconds
  bool help = false;
  std::string helpText;
};

// The known distribution names.
inline constexpr const char* kDistroNames[] = {"global", "china", "vietnam"};

// Parses the command line. A bad option, or a file that cannot be read, throws
// `std::runtime_error` with one line that says what is wrong.
HostOptions ParseHostOptions(int argc, const char* const* argv);

}  // namespace qm::host
