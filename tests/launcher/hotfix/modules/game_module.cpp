// A small game module: its entry records the mode it was called with, and its static constructor
// the thread it ran on.
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace {
std::string lastMode = "never called";
const long constructedOn = ::syscall(SYS_gettid);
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

extern "C" __attribute__((visibility("default"))) long GameConstructedOnThread() {
  return constructedOn;
}
