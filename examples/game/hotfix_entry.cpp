// The module's entry: the launcher finds `HotfixEntry::Main` by name once the module is loaded
// and calls it on the main thread.

#include "sample_game.h"

struct __attribute__((visibility("default"))) HotfixEntry {
  static void Main(const char* mode);
};

void HotfixEntry::Main(const char* mode) {
  orvane::SampleGame::Start(mode ? mode : "");
}
