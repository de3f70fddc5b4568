#pragma once

// The host's local transport for the developer console: a thread reads lines from a file
// descriptor (standard input by default) and hands each to the main thread, where the app's
// developer console runs it during the frame's queued work. Nothing listens on the network, so
// only whoever started the host can type commands; the console itself runs nothing until the app
// enables it.
//
// Wiring: one call after the runtime is made and before the main loop,
//   qm::host::StartDeveloperConsole(runtime);
// The reader is a runtime slot: it stops when the runtime ends (or at end of input). The reading
// thread only reads and posts; it never touches the console.

#include <array>
#include <string>
#include <thread>

#include "platform/async/main_thread.h"

namespace qm {
class Runtime;
}

namespace qm::host {

class DeveloperConsoleInput {
 public:
  // Lines longer than this are dropped with a warning.
  static constexpr std::size_t kMaxLine = 64 * 1024;

  // Starts reading `fd`; the descriptor stays the caller's.
  DeveloperConsoleInput(Runtime& runtime, int fd);
  ~DeveloperConsoleInput();
  DeveloperConsoleInput(const DeveloperConsoleInput&) = delete;
  DeveloperConsoleInput& operator=(const DeveloperConsoleInput&) = delete;

  // Ends the reading thread; called when the runtime ends.
  void Stop();

 private:
  // The reader thread's body: nothing it throws may end the process.
  void Read();
  void ReadLines();
  void Hand(std::string line);

  int fd_;
  std::array<int, 2> wake_{-1, -1};
  MainThreadQueue::Handle main_;
  std::thread thread_;
};

// Starts reading developer-console lines from `fd` (standard input by default); a second call
// throws `InvalidOperationError`.
void StartDeveloperConsole(Runtime& runtime, int fd = 0);

}  // namespace qm::host
