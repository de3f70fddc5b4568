#pragma once

// How the download and unpack states put their progress on the loading screen. The loading
// screen is built after this folder, so whoever builds the first scene installs the reporter;
// it receives the text key (such as "Builtin/UpdateProgress"), the key's one format argument
// when it has one, and the bar's target fraction. Without a reporter, progress goes nowhere.
// A runtime slot; main thread only (the unpack worker hands its progress over through `Relay`).

#include <functional>
#include <optional>
#include <string>

namespace Builtin::Runtime {

class LoadingProgress {
 public:
  using Reporter =
      std::function<void(const std::string& key, std::optional<float> argument, float fraction)>;

  static void Install(Reporter reporter);
  static void Show(const std::string& key, float fraction);
  static void Show(const std::string& key, float argument, float fraction);

 private:
  Reporter reporter_;
};

}  // namespace Builtin::Runtime
