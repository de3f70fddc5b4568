#pragma once

// The two ways an operation ends without a result that are not its own failure: it was
// cancelled, or it ran out of time. A time-out is not a cancellation: catching
// `OperationCanceledError` does not catch `TimeoutError`. Thrown and caught on any thread.

#include <stdexcept>
#include <string>

namespace qm {

// The operation was cancelled through its token, or the runtime ended while it waited.
class OperationCanceledError : public std::runtime_error {
 public:
  OperationCanceledError() : std::runtime_error("the operation was canceled") {}
  using std::runtime_error::runtime_error;
};

// A task was cancelled, or lost the last party that could complete it.
class TaskCanceledError : public OperationCanceledError {
 public:
  TaskCanceledError() : OperationCanceledError("a task was canceled") {}
  using OperationCanceledError::OperationCanceledError;
};

// The operation took longer than it was allowed to.
class TimeoutError : public std::runtime_error {
 public:
  TimeoutError() : std::runtime_error("the operation has timed out") {}
  using std::runtime_error::runtime_error;
};

}  // namespace qm
