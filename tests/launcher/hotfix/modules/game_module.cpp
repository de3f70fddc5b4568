// A small game module: its entry records the mode it was called with.
#include <string>

namespace {
std::string lastMode = "never called";
}  // namespace

struct HotfixEntry {
  static void Main(const char* mode);
};

void HotfixEntry::Main(const char* mode) {
  lastMode = mode ? mode : "(null)";
}

extern "C" __attribute__((visibility("default"))) const char* GameLastMode() {
  return lastMode.c_str();
}
