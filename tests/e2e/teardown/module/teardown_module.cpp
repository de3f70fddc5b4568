// The game module of the teardown tests: its entry says that it ran, as the sample game does.
// It takes the library's code from the test executable, which exports its symbols.

#include <string>

#include "platform/base/console.h"

struct __attribute__((visibility("default"))) HotfixEntry {
  static void Main(const char* mode);
};

void HotfixEntry::Main(const char* mode) {
  qm::Log::Info("[Orvane] Main(" + std::string(mode) + "): " + QM_TEARDOWN_RELEASE);
}
