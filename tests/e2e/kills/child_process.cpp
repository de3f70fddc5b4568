#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace qm::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (failed != 0) {
    ::close(pipe[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(failed));
  }
  stderr_ = pipe[0];
}

ChildProcess::~ChildProcess() {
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
    const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long>(0, left.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return true;
    const ssize_t got = ::read(stderr_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    partial_.append(buffer, static_cast<std::size_t>(got));
    bool stopped = false;
    for (std::size_t newline; (newline = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, newline));
      partial_.erase(0, newline + 1);
      stopped = stopped || (stop && stop(lines_.back()));
    }
    if (stopped) return true;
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

void ChildProcess::ReadFor(std::chrono::microseconds time) {
  ReadUntil(std::chrono::steady_clock::now() + time, nullptr);
}

bool ChildProcess::Running() {
  if (ended_) return false;
  int status = 0;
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
}

std::string ChildProcess::LineWith(const std::string& text) const {
  for (const auto& line : lines_) {
    if (line.find(text) != std::string::npos) return line;
  }
  return {};
}

std::string ChildProcess::Tail(std::size_t count) const {
  std::string tail;
  for (std::size_t i = lines_.size() > count ? lines_.size() - count : 0; i < lines_.size(); ++i)
    tail += lines_[i] + "\n";
  return tail;
}

}  // namespace qm::testing
