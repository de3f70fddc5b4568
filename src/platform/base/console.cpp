#include "platform/base/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/errors.h"
#include "platform/base/runtime.h"

namespace qm {
namespace {

void PrintToStandardError(LogKind kind, std::string_view text) {
  const auto name = LogKindName(kind);
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(text.size()), text.data());
}

}  // namespace

std::string_view LogKindName(LogKind kind) {
  switch (kind) {
    case LogKind::Log:
      return "Log";
    case LogKind::Warning:
      return "Warning";
    case LogKind::Error:
      return "Error";
    case LogKind::Assert:
      return "Assert";
    case LogKind::Exception:
      return "Exception";
  }
  return "Log";
}

Console::Console() : sink_(PrintToStandardError) {}

void Console::SetSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

bool Console::Enter() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  auto it = std::find_if(depth_.begin(), depth_.end(), [&](auto& e) { return e.first == self; });
  if (it == depth_.end()) {
    depth_.emplace_back(self, 1);
    return true;
  }
  if (it->second >= kMaxNesting) return false;
  ++it->second;
  return true;
}

void Console::Leave() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  auto it = std::find_if(depth_.begin(), depth_.end(), [&](auto& e) { return e.first == self; });
  if (it != depth_.end() && --it->second == 0) depth_.erase(it);
}

void Console::Write(LogKind kind, std::string_view text, std::string_view stackTrace) {
  Sink sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink(kind, text);
  if (Logged.Empty() || !Enter()) return;
  try {
    Logged.Raise(std::string(text), std::string(stackTrace), kind);
  } catch (...) {
    // A handler that throws must not break the writer; report it on standard error only.
    PrintToStandardError(LogKind::Exception,
                         "a console handler threw: " + DescribeException(std::current_exception()));
  }
  Leave();
}

namespace Log {

void Write(LogKind kind, std::string_view text) {
  if (auto* runtime = Runtime::TryCurrent()) {
    runtime->Get<Console>().Write(kind, text);
  } else {
    PrintToStandardError(kind, text);
  }
}

void Info(std::string_view text) {
  Write(LogKind::Log, text);
}
void Warning(std::string_view text) {
  Write(LogKind::Warning, text);
}
void Error(std::string_view text) {
  Write(LogKind::Error, text);
}
void Assert(std::string_view text) {
  Write(LogKind::Assert, text);
}

void Exception(const std::exception_ptr& error, std::string_view context) {
  std::string text(context);
  if (!text.empty()) text += ": ";
  text += DescribeException(error);
  Write(LogKind::Exception, text);
}

}  // namespace Log

int ThreadNumbers::Current() {
  std::lock_guard lock(mutex_);
  const auto self = std::this_thread::get_id();
  const auto it = std::find(known_.begin(), known_.end(), self);
  if (it != known_.end()) return static_cast<int>(it - known_.begin()) + 1;
  known_.push_back(self);
  return static_cast<int>(known_.size());
}

int CurrentThreadNumber() {
  auto* runtime = Runtime::TryCurrent();
  return runtime ? runtime->Get<ThreadNumbers>().Current() : 0;
}

}  // namespace qm
