#pragma once

// Runs work that a runner took to another thread and completes its task with the outcome: the
// value (or completion) of `work`, or what it threw, a cancellation as a cancellation. Called on
// the thread that runs the work; continuations run there.

#include <exception>
#include <type_traits>

#include "platform/async/task.h"

namespace qm::detail {

template <class R, class F>
void CompleteFrom(TaskCompletionSource<R>& source, F& work) {
  try {
    if constexpr (std::is_void_v<R>) {
      work();
      source.TrySetResult();
    } else {
      source.TrySetResult(work());
    }
  } catch (...) {
    if (IsCancellation(std::current_exception())) {
      source.TrySetCanceled(std::current_exception());
    } else {
      source.TrySetException(std::current_exception());
    }
  }
}

}  // namespace qm::detail
