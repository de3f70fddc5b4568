// A game module as the launcher sees one: the entry, and a way for the test to read what it did.
#include <string>

namespace {
// Set by the entry; each loaded copy of the module has its own.
std::string lastMode = "never called";
int constructed = 0;
struct Counter {
  Counter() { ++constructed; }
} counter;
}  // namespace

struct HotfixEntry {
  static void Main(const char* mode);
};

void HotfixEntry::Main(const char* mode) {
  lastMode = mode ? mode : "(null)";
}

namespace game {
struct Boot {
  static void Run(const char* mode);
};
void Boot::Run(const char* mode) {
  lastMode = std::string("Boot ") + mode;
}
}  // namespace game

extern "C" __attribute__((visibility("default"))) const char* FixtureLastMode() {
  return lastMode.c_str();
}
extern "C" __attribute__((visibility("default"))) int FixtureConstructed() {
  return constructed;
}
