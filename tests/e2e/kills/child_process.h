#pragma once

// A program started by a test, whose standard error the test reads line by line, and which the
// test ends with SIGKILL whenever it likes: a phone whose battery is pulled. Standard output goes
// to /dev/null, or with `Output::Merged` into the same lines. One thread uses it; the child never
// outlives it, nor the test process.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qm::testing {

class ChildProcess {
 public:
  enum class Output { ErrorOnly, Merged };

  // Starts `program` with `arguments`; throws `std::runtime_error` when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               Output output = Output::ErrorOnly);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Reads lines until one holds `text`; false when `limit` passes or the child ends first.
  bool WaitForLine(const std::string& text, std::chrono::milliseconds limit);
  // Reads lines until one holds one of `texts`; its index, or -1 as for `WaitForLine`.
  int WaitForAny(const std::vector<std::string>& texts, std::chrono::milliseconds limit);
  // Reads lines for `time`, so that the child is not held up by a full pipe.
  void ReadFor(std::chrono::microseconds time);
  // Asks the child to end with SIGTERM and reads its lines until it has; its exit status (the
  // signal's number plus 128 when a signal ended it), or -1 when it is still running after
  // `limit` (it is then killed).
  int Terminate(std::chrono::milliseconds limit);
  // Reads its lines until the child ends by itself; its exit status as for `Terminate`.
  int WaitForExit(std::chrono::milliseconds limit);
  // Ends the child with SIGKILL, collects it and reads the lines it left in the pipe.
  // Idempotent.
  void Kill();
  // Whether the child is still running (false once it ended by itself or was killed).
  bool Running();

  const std::vector<std::string>& Lines() const { return lines_; }
  // The first line that holds `text`, or empty.
  std::string LineWith(const std::string& text) const;
  // The last lines read, for a failure message.
  std::string Tail(std::size_t count = 40) const;

 private:
  // Reads what is there or arrives before `until`; false at end of file.
  bool ReadUntil(std::chrono::steady_clock::time_point until,
                 const std::function<bool(const std::string&)>& stop);

  pid_t pid_ = -1;
  int stderr_ = -1;
  bool ended_ = false;
  std::string partial_;
  std::vector<std::string> lines_;
};

}  // namespace qm::testing
