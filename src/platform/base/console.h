#pragma once

// The console log. Any thread may write; `Logged` is raised on the writing thread for every line,
// and its handlers may log in turn (nesting is cut off a few levels deep). Lines also go to the
// console's sink, standard error by default. Without a runtime, lines go straight to standard
// error.
//
// No password, token, verification code, name or identity number may be written here.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/event.h"

namespace qm {

class Runtime;

enum class LogKind { Log, Warning, Error, Assert, Exception };

// "Log", "Warning", "Error", "Assert", "Exception".
std::string_view LogKindName(LogKind kind);

class Console {
 public:
  using Sink = std::function<void(LogKind, std::string_view text)>;

  Console();

  void Write(LogKind kind, std::string_view text, std::string_view stackTrace = {});

  // Replaces where lines are printed; an empty sink silences the console but not `Logged`.
  void SetSink(Sink sink);

  // Raised for each line: text, stack trace, kind.
  Event<const std::string&, const std::string&, LogKind> Logged;

 private:
  static constexpr int kMaxNesting = 4;
  // Per-thread nesting depth of writes, so a handler that logs cannot recurse for ever.
  bool Enter();
  void Leave();

  std::mutex mutex_;
  Sink sink_;
  std::vector<std::pair<std::thread::id, int>> depth_;
};

// Free functions over the current runtime's console.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Assert(std::string_view text);
// Logs what `error` holds, with `context` before it when given.
void Exception(const std::exception_ptr& error, std::string_view context = {});
void Write(LogKind kind, std::string_view text);
}  // namespace Log

// Small decimal ids for threads, for logs: the first thread asked gets 1.
class ThreadNumbers {
 public:
  int Current();

 private:
  std::mutex mutex_;
  std::vector<std::thread::id> known_;
};

// The calling thread's number in the current runtime (0 without a runtime).
int CurrentThreadNumber();

}  // namespace qm
