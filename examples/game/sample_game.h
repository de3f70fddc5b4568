#pragma once

// The sample game: one scene, "Orvane", with the menu. `Start` replaces the launcher's scene with
// it; the shared canvases and the SDK's objects stay, since they are kept across scene loads.
// Main thread only.

#include <string>

namespace orvane {

class SampleGame {
 public:
  static constexpr const char* kScene = "Orvane";

  // `mode` is what the launcher passed to the entry.
  static void Start(const std::string& mode);
};

}  // namespace orvane
