/*
 * Starts a program with its standard error on a pipe, cuts what arrives into lines and ends the
 * program on demand. The wait methods go through `ReadUntil`, the one place that reads the pipe,
 * so a line seen by any of them is also kept for `LineWith` and `Tail`. The process is collected
 * once: whichever of `WaitForExit`, `Running` and `Kill` does it sets `ended_`, and from then on
 * no signal is sent to that pid, which the system may have reused.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sandbox/process/tied_child.h"

namespace qm::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           Output output) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // A test that dies takes its children with it.
  std::string why;
  pid_ = sandbox::StartTiedChild(
      program, arguments,
      {.input = null, .output = output == Output::Merged ? pipe[1] : null, .error = pipe[1]}, why);
  if (null >= 0) ::close(null);
  // A constructor that throws gets no destructor call, so both pipe ends are closed by hand.
  if (pid_ < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    throw std::runtime_error(why);
  }
  ::close(pipe[1]);
  // With the parent's write end closed, end of file comes once the child and its heirs have closed
  // theirs.
  stderr_ = pipe[0];
}

ChildProcess::~ChildProcess() {
  // Killing comes first because it still drains the pipe.
  Kill();
  if (stderr_ >= 0) ::close(stderr_);
}

bool ChildProcess::ReadUntil(std::chrono::steady_clock::time_point until,
                             const std::function<bool(const std::string&)>& stop) {
  char buffer[8192];
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd watched{stderr_, POLLIN, 0};
    // Whole milliseconds only: 2,500 us left polls for 2 ms. A deadline already past polls for 0,
    // which still takes what is waiting.
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;
    const ssize_t got = ::read(stderr_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // A read may end in mid-line; the rest stays in `partial_` for the next read, even in a later
    // call.
    partial_.append(buffer, static_cast<std::size_t>(got));
    bool stopped = false;
    for (std::size_t newline; (newline = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, newline));
      partial_.erase(0, newline + 1);
      // After a match the remaining lines of the chunk are still stored, but `stop` is not asked
      // about them, nor will a later wait look at them.
      stopped = stopped || (stop && stop(lines_.back()));
    }
    if (stopped) return true;
    // Without this check a child that never stops writing would hold the loop past its deadline.
    if (std::chrono::steady_clock::now() >= until) return true;
  }
}

bool ChildProcess::WaitForLine(const std::string& text, std::chrono::milliseconds limit) {
  bool found = false;
  ReadUntil(std::chrono::steady_clock::now() + limit, [&](const std::string& line) {
    found = found || line.find(text) != std::string::npos;
    return found;
  });
  return found;
}

int ChildProcess::WaitForAny(const std::vector<std::string>& texts,
                             std::chrono::milliseconds limit) {
  int found = -1;
  ReadUntil(std::chrono::steady_clock::now() + limit, [&](const std::string& line) {
    // When a line holds several texts, the lowest index wins.
    for (std::size_t i = 0; found < 0 && i < texts.size(); ++i) {
      if (line.find(texts[i]) != std::string::npos) found = static_cast<int>(i);
    }
    return found >= 0;
  });
  return found;
}

void ChildProcess::ReadFor(std::chrono::microseconds time) {
  ReadUntil(std::chrono::steady_clock::now() + time, nullptr);
}

int ChildProcess::Terminate(std::chrono::milliseconds limit) {
  if (ended_) return -1;
  ::kill(pid_, SIGTERM);
  return WaitForExit(limit);
}

int ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  if (ended_) return -1;
  const auto until = std::chrono::steady_clock::now() + limit;
  // Its standard error closes when it ends; a child of its own could keep the pipe open, so the
  // wait ends on the exit too.
  while (std::chrono::steady_clock::now() < until) {
    // Slices of 50 ms let the exit be noticed while the pipe stays open.
    const bool open = ReadUntil(
        std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)), nullptr);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      if (open)
        ReadUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(200), nullptr);
      // For example, SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  Kill();
  return -1;
}

bool ChildProcess::Running() {
  if (ended_) return false;
  int status = 0;
  // The exit status is dropped here, so a later `WaitForExit` returns -1.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

void ChildProcess::Kill() {
  if (pid_ <= 0 || ended_) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  ended_ = true;
  // What it wrote before it died is still in the pipe: a test reads what it did.
  if (stderr_ >= 0)
    ReadUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(200), nullptr);
}

std::string ChildProcess::LineWith(const std::string& text) const {
  for (const auto& line : lines_) {
    if (line.find(text) != std::string::npos) return line;
  }
  return {};
}

std::string ChildProcess::Tail(std::size_t count) const {
  std::string tail;
  // With 100 lines and a count of 40 this starts at 60; the comparison keeps the unsigned
  // subtraction from wrapping.
  for (std::size_t i = lines_.size() > count ? lines_.size() - count : 0; i < lines_.size(); ++i)
    tail += lines_[i] + "\n";
  return tail;
}

}  // namespace qm::testing
