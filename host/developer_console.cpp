/*
 * Runs a reader thread that cuts a descriptor's bytes into lines and posts each to the main
 * thread's queue for the developer console. The thread sleeps in `poll` on both the input and the
 * read end of a pipe; `Stop` writes a byte to that pipe and joins. The thread also ends at end of
 * input or on a read error, and `Stop` still works after that.
 */
#include "host/developer_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>

#include "platform/base/console.h"
#include "platform/base/runtime.h"
#include "platform/ports/developer_console.h"

namespace qm::host {

DeveloperConsoleInput::DeveloperConsoleInput(Runtime& runtime, int fd)
    : fd_(fd), main_(runtime.Get<MainThreadQueue>().GetHandle()) {
  if (pipe2(wake_.data(), O_CLOEXEC) != 0) {
    Log::Error("[Console] cannot make the console reader's wake pipe; no developer console");
    wake_ = {-1, -1};
    return;
  }
  thread_ = std::thread([this] { Read(); });
}

// Joins before closing, because the reader polls the pipe until it ends. `fd_` is left open for
// its owner.
DeveloperConsoleInput::~DeveloperConsoleInput() {
  Stop();
  for (const int end : wake_) {
    if (end >= 0) close(end);
  }
}

void DeveloperConsoleInput::Stop() {
  // No thread means the pipe could not be made or an earlier call joined it, so the write below
  // has a valid descriptor.
  if (!thread_.joinable()) return;
  const char wake = 1;
  while (write(wake_[1], &wake, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void DeveloperConsoleInput::Hand(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  main_.Post([line = std::move(line)] { ports::DeveloperConsole::Current().Execute(line); });
}

void DeveloperConsoleInput::Read() {
  try {
    ReadLines();
  } catch (...) {
    Log::Exception(std::current_exception(), "[Console] the console reader stopped");
  }
}

void DeveloperConsoleInput::ReadLines() {
  std::string pending;
  bool dropping = false;
  char buffer[4096];
  while (true) {
    pollfd watched[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the input, so a stop wins even while more input is waiting; an unfinished
    // line is then discarded.
    if (watched[1].revents != 0) return;
    if (watched[0].revents == 0) continue;
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      // End of input: a last line without its newline still counts.
      if (!pending.empty() && !dropping) Hand(std::move(pending));
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!dropping) Hand(std::move(pending));
        // The move above leaves `pending` unspecified, so it is cleared before the next line.
        pending.clear();
        dropping = false;
      } else if (!dropping) {
        pending.push_back(c);
        // A line of exactly 65536 bytes passes; one byte more drops it, and the rest is skipped up
        // to the newline with a single warning.
        if (pending.size() > kMaxLine) {
          Log::Warning("[Console] a console line longer than 64 KiB was dropped");
          pending.clear();
          dropping = true;
        }
      }
    }
  }
}

void StartDeveloperConsole(Runtime& runtime, int fd) {
  runtime.Set<DeveloperConsoleInput>(std::make_unique<DeveloperConsoleInput>(runtime, fd));
}

}  // namespace qm::host
