// The smallest host on the desk, without a Java side:
//   minimal_host DEVICE_FOLDER [FRAMES] [SETTINGS_JSON]
// runs FRAMES frames (default 120) at 60 Hz on a phone kept in DEVICE_FOLDER and ends in good
// order. The resources are the library's, with this build's build info.

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "examples/minimal_host/minimal_host.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: minimal_host DEVICE_FOLDER [FRAMES] [SETTINGS_JSON]\n");
    return 2;
  }
  try {
    const int frames = argc > 2 ? std::stoi(argv[2]) : 120;
    const auto settings = argc > 3 ? qm::Settings::FromFile(argv[3]) : qm::Settings();
    minimal::MinimalHost host(nullptr, argv[1], QM_MINIMAL_HOST_RESOURCES, settings);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames && !host.QuitRequested(); ++i) {
      host.Frame();
      next += std::chrono::nanoseconds(16'666'667);
      std::this_thread::sleep_until(next);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "minimal_host: %s\n", error.what());
    return 1;
  }
  std::printf("minimal_host: ran in good order\n");
  return 0;
}
